// The line on standard error where the Linux program has words of its own:
// the drive table and its advice, FIFOs and devices, case-blind names, the
// log away from the working folder, read-only mounts and signals.  The
// words that every native program has are scenarios of tests/targets.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/blackbox/host.h"
#include "tests/support/line_pattern.h"

namespace panelset::blackbox {
namespace {

// The drive's root as the program names it: the host resolves it.
std::string Root(const Host& host) { return std::filesystem::canonical(host.Drive.Root()).string(); }

MakewildPlan NodeInfoIn(const std::string& dosDirectory) {
    MakewildPlan plan;
    plan.NodeInfoDir = dosDirectory;
    return plan;
}

void Remove(const Host& host, const std::string& relative) { std::filesystem::remove(host.Drive.Path(relative)); }

// A FIFO that nobody writes: an open that waited for a writer would never end.
void MakeFifo(const Host& host, const std::string& relative) {
    Remove(host, relative);
    ASSERT_EQ(mkfifo(host.Drive.Path(relative).c_str(), 0644), 0);
}

// The name /etc/passwd gives a user, as the program names it.
std::string UserNameOf(uid_t uid) {
    std::ifstream passwd("/etc/passwd");
    std::string line;
    while (std::getline(passwd, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, ':');) fields.push_back(field);
        if (fields.size() > 2 && fields[2] == std::to_string(uid)) return fields[0];
    }
    return "uid " + std::to_string(uid);
}

void LinkToDevice(const Host& host, const std::string& relative) {
    Remove(host, relative);
    std::filesystem::create_symlink("/dev/zero", host.Drive.Path(relative));
}

struct WordsCase {
    const char* Name;
    std::vector<std::string> Args;
    int ExitCode;
    // The whole of standard error, as a pattern once the root is put in
    // for "<root>" (the rest is taken literally but for "<n>", a number).
    std::string Line;
    MakewildPlan Config = {};
    std::function<void(Host&)> Setup = [](Host&) {};
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.Name; }

using support::Escaped;

std::regex Pattern(const std::string& line, const std::string& root) {
    return support::LinePattern(line, "\n", {{"<root>", Escaped(root)}});
}

const std::string DriveCAdvice = "drive C: is / unless mapped: export PANELSET_DRIVE_C=";

const WordsCase WordsCases[] = {
    // Names are found case-blind: the host's own spelling is shown.
    {"PathNotFoundPastAnExistingDirectory",
     {"/N=1", "/Q"},
     1,
     "panelset: cannot open C:\\WC\\DATA\\NODEINFO.DAT (<root>/wc/DATA/NODEINFO.DAT on this host): path not found; "
     "check the NODEINFO.DAT folder that MAKEWILD.DAT names (C:\\WC\\DATA\\)",
     NodeInfoIn("C:\\WC\\DATA\\"),
     [](Host& h) {
         std::filesystem::rename(h.Drive.Path("WC"), h.Drive.Path("wc"));
         h.WorkDir = "wc";
     }},
    {"DriveNotMapped",
     {"/N=1", "/Q"},
     1,
     "panelset: cannot open D:\\WC\\NODEINFO.DAT (not on this host): path not found; "
     "drive D: is not mapped: export PANELSET_DRIVE_D=<root>",
     NodeInfoIn("D:\\WC\\")},
    // C: left at "/": the name stands for /WC/NODEINFO.DAT, and the line
    // says how to map the drive: run in the BBS folder itself, with the
    // folder that holds it.
    {"DriveCByDefault",
     {"/N=1", "/Q"},
     1,
     "panelset: cannot open C:\\WC\\NODEINFO.DAT (/WC/NODEINFO.DAT on this host): path not found; " + DriveCAdvice +
         "<root>",
     {},
     [](Host& h) { h.Env.erase("PANELSET_DRIVE_C"); }},
    {"DriveCByDefaultAwayFromTheBbsFolder",
     {"/N=1", "/Q"},
     1,
     "panelset: cannot open C:\\WC\\NODEINFO.DAT (/WC/NODEINFO.DAT on this host): path not found; " + DriveCAdvice +
         "FOLDER, FOLDER being the folder that stands for C:\\",
     {},
     [](Host& h) {
         h.Env.erase("PANELSET_DRIVE_C");
         h.Drive.MakeDir("DOOR");
         h.Drive.Write("DOOR/MAKEWILD.DAT", h.Drive.Read("WC/MAKEWILD.DAT"));
         h.WorkDir = "DOOR";
     }},
    // The current directory, then each PATH entry that lies on a drive.
    {"EmptyNodeFile",
     {"/N=0", "/Q"},
     3,
     "panelset: node 0 is not set up by the host: C:\\WC\\NODEINFO.DAT (<root>/WC/NODEINFO.DAT on this host) "
     "holds no node records; let Wildcat! initialise the node first",
     {},
     [](Host& h) { h.Drive.Write("WC/NODEINFO.DAT", {}); }},
    {"OutOfTextSpace",
     {"/N=1", "/U=" + std::string(300, 'X')},
     1,
     "panelset: out of text space: a text would grow past 255 characters"},
    // A FIFO or a device in place of a file the program reads: refused at
    // once, never waited on, in words that say what it is.
    {"NodeInfoIsAFifoForTheList",
     {"/L"},
     1,
     "panelset: cannot open C:\\WC\\NODEINFO.DAT (<root>/WC/NODEINFO.DAT on this host): "
     "it is a FIFO (named pipe), not a file",
     {},
     [](Host& h) { MakeFifo(h, "WC/NODEINFO.DAT"); }},
    {"NodeInfoIsAFifoForAnUpdate",
     {"/N=1", "/Q"},
     1,
     "panelset: cannot open C:\\WC\\NODEINFO.DAT (<root>/WC/NODEINFO.DAT on this host): "
     "it is a FIFO (named pipe), not a file",
     {},
     [](Host& h) { MakeFifo(h, "WC/NODEINFO.DAT"); }},
    {"NodeInfoIsADevice",
     {"/N=1", "/Q"},
     1,
     "panelset: cannot open C:\\WC\\NODEINFO.DAT (<root>/WC/NODEINFO.DAT on this host): "
     "it is a character device, not a file",
     {},
     [](Host& h) { LinkToDevice(h, "WC/NODEINFO.DAT"); }},
    {"MakewildIsAFifo",
     {"/L"},
     1,
     "panelset: cannot open C:\\WC\\MAKEWILD.DAT (<root>/WC/MAKEWILD.DAT on this host): it is a FIFO (named pipe), not a file",
     {},
     [](Host& h) { MakeFifo(h, "WC/MAKEWILD.DAT"); }},
    {"MakewildIsADevice",
     {"/N=1", "/Q"},
     1,
     "panelset: cannot open C:\\WC\\MAKEWILD.DAT (<root>/WC/MAKEWILD.DAT on this host): it is a character device, not a file",
     {},
     [](Host& h) { LinkToDevice(h, "WC/MAKEWILD.DAT"); }},
    {"ResponseFileIsAFifo",
     {"@RESP.TXT"},
     1,
     "panelset: cannot read the response file RESP.TXT (<root>/WC/RESP.TXT on this host): it is a FIFO (named pipe), not a file",
     {},
     [](Host& h) { MakeFifo(h, "WC/RESP.TXT"); }},
    // Where the log entry went, when that is not the working folder: run
    // outside every mapped drive, the current directory is C:\ (here <root>/WC).
    {"LoggedAwayFromTheWorkingFolder",
     {"/N=1", "/Q"},
     1,
     "panelset: cannot open C:\\WC\\NODEINFO.DAT (<root>/WC/WC/NODEINFO.DAT on this host): path not found; "
     "check the NODEINFO.DAT folder that MAKEWILD.DAT names (C:\\WC\\); logged in PANELSET.ERR (<root>/WC/PANELSET.ERR on this host), as the working folder lies on no mapped drive",
     {},
     [](Host& h) {
         h.Env["PANELSET_DRIVE_C"] = h.Drive.Path("WC");
         h.WorkDir = ".";
     }},
    // A log that cannot be written is told, whatever the screen shows.
    // Links that lead round in a loop are there, and reach no file.
    {"NodeInfoIsALinkLoop",
     {"/N=1", "/Q"},
     1,
     "panelset: cannot open C:\\WC\\NODEINFO.DAT (<root>/WC/NODEINFO.DAT on this host): "
     "it is a loop of symbolic links, not a file",
     {},
     [](Host& h) {
         Remove(h, "WC/NODEINFO.DAT");
         std::filesystem::create_symlink("NODEINFO.DAT", h.Drive.Path("WC/NODEINFO.DAT"));
     }},
    // A drive that stands for a file has no folder to search.
    {"DriveCIsAFile",
     {"/N=1", "/Q"},
     1,
     "panelset: cannot find MAKEWILD.DAT: PANELSET_DRIVE_C names <root>/WC/MAKEWILD.DAT, which is a file; map the "
     "drive to the folder that stands for C:\\; the error log PANELSET.ERR "
     "(<root>/WC/MAKEWILD.DAT/PANELSET.ERR on this host) could not be written: path not found",
     {},
     [](Host& h) { h.Env["PANELSET_DRIVE_C"] = h.Drive.Path("WC/MAKEWILD.DAT"); }},
    // DOS passes over a PATH folder whose name leaves no room for the file's
    // in its 94-byte work area: 80 characters are searched, 81 are not.
    {"PathFolderTooDeepIsSkipped",
     {"/N=1", "/Q"},
     1,
     "panelset: cannot find MAKEWILD.DAT; searched <root>/WORK, <root>/" + std::string(77, 'D') + "; skipped <root>/" +
         std::string(78, 'D') + ", too deep for a DOS name (81 characters, DOS searches a PATH folder of at most 80)",
     {},
     [](Host& h) {
         h.Drive.MakeDir("WORK");
         h.WorkDir = "WORK";
         std::string path;
         for (size_t length : {77, 78}) {
             const std::string folder(length, 'D');
             h.Drive.MakeDir(folder);
             path += h.Drive.Path(folder) + ":";
         }
         h.Drive.Write(std::string(78, 'D') + "/MAKEWILD.DAT", h.Drive.Read("WC/MAKEWILD.DAT"));
         h.Env["PATH"] = path + "/usr/bin";
     }},
    // A Latin-1 reader gets the host's names in Latin-1, and a character of
    // the C1 range (U+0080 to U+009F) as a stand-in, never as the control
    // byte its code would be there.
    {"HostNameInLatin1",
     {"/N=1", "/Q"},
     1,
     "panelset: cannot find MAKEWILD.DAT; searched <root>/W\xE9?K",
     {},
     [](Host& h) {
         h.Drive.MakeDir("W\xC3\xA9\xC2\x85K");
         h.WorkDir = "W\xC3\xA9\xC2\x85K";
         h.Env["PATH"] = "/usr/bin";
         h.Env["LC_ALL"] = "en_US.ISO-8859-1";
     }},
    {"NegativeNode", {"/N=-1"}, 2, "panelset: node number -1 is outside 0-250"},
    {"OperationOutOfRange", {"/N=1", "/O=7"}, 2, "panelset: /O=7 is outside 0-6"},
    {"StatusOutOfRange", {"/N=1", "/S=9"}, 2, "panelset: /S=9 is outside 0-6"},
    {"BaudWithoutADigit", {"/N=1", "/B=fast"}, 2, "panelset: /B=FAST holds no number (an empty value is 0)"},
    {"NoResponseFile",
     {"@NOFILE.TXT"},
     2,
     "panelset: no response file: NOFILE.TXT (<root>/WC/NOFILE.TXT on this host) matches 0 entries, "
     "not exactly one, and the command line has no /N="},
    {"NothingAfterTheAt",
     {"@"},
     2,
     "panelset: no response file: no name follows the @, and the command line has no /N="},
    {"ResponsePatternOfTwo",
     {"@R?.TXT"},
     2,
     "panelset: no response file: R?.TXT (<root>/WC/R?.TXT on this host) matches 2 entries, "
     "not exactly one, and the command line has no /N=",
     {},
     [](Host& h) {
         h.Drive.WriteText("WC/R1.TXT", "/N=1\r\n");
         h.Drive.WriteText("WC/R2.TXT", "/N=2\r\n");
     }},
    {"ResponseFileWithoutNodeLine",
     {"@RESP.TXT"},
     2,
     "panelset: no line of the response file RESP.TXT (<root>/WC/RESP.TXT on this host) holds /N=",
     {},
     [](Host& h) { h.Drive.WriteText("WC/RESP.TXT", "/U=NOBODY\r\n/B=2400\r\n"); }},
};

class LinuxFailureWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(LinuxFailureWords, OneLineNamesWhatFailed) {
    const WordsCase& c = GetParam();
    Host host(c.Config);
    c.Setup(host);
    // A FIFO or a device in its place is not read here either.
    std::error_code unreachable;
    const bool plainFile = std::filesystem::is_regular_file(host.Drive.Path("WC/NODEINFO.DAT"), unreachable);
    const Bytes before = plainFile ? host.NodeInfo() : Bytes{};
    const RunResult run = host.Run(c.Args);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Stdout;
    EXPECT_TRUE(std::regex_match(run.FailureLine, Pattern(c.Line, Root(host))))
        << "stderr: " << run.Stderr << "\nwanted: " << c.Line;
    if (plainFile) {
        EXPECT_EQ(host.NodeInfo(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinuxFailureWords, ::testing::ValuesIn(WordsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A read-only mount (a mount namespace of the test's own, so that no root
// is needed): NODEINFO.DAT cannot be opened for writing nor the log
// created, and the line says "read-only file system" for both; the screen
// shows the program's words for a write-protected disk.
TEST(FailureWordsStream, ReadOnlyFileSystemIsSaidSo) {
    const std::string unshare = FindTool("unshare");
    if (unshare.empty()) SKIP_OUTSIDE_CI("unshare (Debian package util-linux) is not installed");
    Host host;
    const Bytes before = host.NodeInfo();
    const std::string root = host.Drive.Root();
    // Root needs no user namespace for it, and may not make one inside a
    // chroot (a fresh root made by tools/fresh-root.sh).
    const std::vector<std::string> readOnlyMount = {
        unshare,
        getuid() == 0 ? "-m" : "-rm",
        "sh",
        "-c",
        "mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\" \"$0\" && cd \"$PWD\" && exec \"$@\"",
        root};
    // A chroot that is no mount point of its own, a container without the
    // right to mount: the machine refuses the namespace, in words of its own.
    std::vector<std::string> trial = readOnlyMount;
    trial.push_back("true");
    const support::ToolTrial namespaceTrial = support::TryTool(trial);
    if (!namespaceTrial.Works)
        SKIP_OUTSIDE_CI("no read-only mount namespace can be made here: " << namespaceTrial.Words);
    RunOptions options{host.Drive.Path("WC"), host.Env, readOnlyMount};
    const RunResult run = RunProgram({"/N=1", "/Q"}, options);
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    EXPECT_TRUE(std::regex_match(
        run.FailureLine, Pattern("panelset: cannot open C:\\WC\\NODEINFO.DAT (<root>/WC/NODEINFO.DAT on this host): "
                                 "read-only file system; the error log PANELSET.ERR "
                                 "(<root>/WC/PANELSET.ERR on this host) could not be written: read-only file system",
                                 Root(host))))
        << run.Stderr;
    EXPECT_NE(run.Screen.Text().find("DOS REFUSES ACCESS TO TARGET FILE - CHECK DIRECTORY"), std::string::npos)
        << run.Stdout;
    EXPECT_EQ(host.NodeInfo(), before);
    EXPECT_FALSE(host.HasErrorLog());
}

// The screen and the log are what they were without the line: the words
// are an addition on their own stream.
TEST(FailureWordsStream, ScreenAndLogUnchanged) {
    Host host;
    Remove(host, "WC/NODEINFO.DAT");
    const RunResult run = host.Run({"/N=1"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Screen.Inside(22).find("ECode error: 258, Element: 0"), std::string::npos);
    EXPECT_EQ(run.Stdout.find("panelset:"), std::string::npos);
    EXPECT_EQ(host.ErrorLog().find("panelset:"), std::string::npos);
    EXPECT_EQ(LogLines(host.ErrorLog()).size(), 5u);
}

// A directory name from MAKEWILD.DAT with an escape and a line end in it
// cannot reach the user's terminal as such: they show as the PC's glyphs.
TEST(FailureWordsStream, ControlBytesInANameStayOnePlainLine) {
    Host host(NodeInfoIn("C:\\W\x1b[2J\nX\\"));
    const RunResult run = host.Run({"/N=1", "/Q"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.FailureLine.find('\x1b'), std::string::npos) << run.Stderr;
    EXPECT_EQ(run.FailureLine.find('\n'), run.FailureLine.size() - 1) << run.Stderr;
    EXPECT_NE(run.FailureLine.find("C:\\W\u2190[2J\u25D9X\\NODEINFO.DAT"), std::string::npos) << run.Stderr;

    // A reader in plain ASCII gets stand-ins, as on the screen.
    host.Env["LC_ALL"] = "C";
    const RunResult ascii = host.Run({"/N=1", "/Q"});
    EXPECT_NE(ascii.FailureLine.find("C:\\W?[2J?X\\NODEINFO.DAT"), std::string::npos) << ascii.Stderr;
    for (char c : ascii.FailureLine) EXPECT_LT(static_cast<unsigned char>(c), 0x80u) << ascii.Stderr;
}

// The node list that cannot be delivered names standard output, not the
// file it was reading.
TEST(FailureWordsStream, NodeListThatCannotBeWritten) {
    Host host;
    RunOptions options{host.Drive.Path("WC"), host.Env, {}, 30, "/dev/full", false};
    const RunResult run = RunProgram({"/L"}, options);
    EXPECT_EQ(run.ExitCode, 1);
    const std::string line = "panelset: cannot write the node list to standard output: disk full\n";
    ASSERT_GE(run.Stderr.size(), line.size()) << run.Stderr;
    EXPECT_EQ(run.Stderr.substr(run.Stderr.size() - line.size()), line) << "after the page";
}

// The advice is a command for sh: run as it stands before the same
// command line, it makes the run succeed.
TEST(FailureWordsStream, DriveAdviceRunsInSh) {
    Host host;
    host.Env.erase("PANELSET_DRIVE_C");
    const RunResult failed = host.Run({"/N=1", "/U=MAPPED", "/Q"});
    const std::string lead = "; drive C: is / unless mapped: ";
    const size_t at = failed.Stderr.find(lead);
    ASSERT_NE(at, std::string::npos) << failed.Stderr;
    const std::string advice = failed.Stderr.substr(at + lead.size(), failed.Stderr.size() - at - lead.size() - 1);
    const Bytes before = host.NodeInfo();
    // sh -c SCRIPT PANELSET ARGS...: the program is $0 to the script.
    RunOptions options{host.Drive.Path("WC"), host.Env, {"/bin/sh", "-c", advice + " && exec \"$0\" \"$@\""}, 30};
    const RunResult run = RunProgram({"/N=1", "/U=MAPPED", "/Q"}, options);
    EXPECT_EQ(run.ExitCode, 0) << advice << "\n" << run.Stderr;
    EXPECT_EQ(host.NodeInfo(), WithChange(before, 1, {.Active = true, .User = "MAPPED"})) << advice;
}

// A current directory whose DOS form is longer than DOS can name (63
// characters below the root) cannot be searched as DOS searches: the line
// says so and what to map instead, and that advice, run in sh, works.
TEST(FailureWordsStream, FolderTooDeepForADosName) {
    struct Depth {
        size_t Characters;
        bool Named;
    };
    for (const Depth& depth : {Depth{63, true}, Depth{64, false}}) {
        SCOPED_TRACE(depth.Characters);
        Host host(NodeInfoIn(""));  // NODEINFO.DAT beside MAKEWILD.DAT
        // Folders of 8 letters, one shorter, then WC: the DOS form's length.
        std::string above;
        while (above.size() + 9 + 3 < depth.Characters) above += "ABCDEFGH/";
        above += std::string(depth.Characters - 3 - above.size(), 'X') + "/";
        std::filesystem::create_directories(host.Drive.Path(above));
        std::filesystem::rename(host.Drive.Path("WC"), host.Drive.Path(above + "WC"));
        host.WorkDir = above + "WC";
        ASSERT_EQ(host.WorkDir.size(), depth.Characters);
        const RunResult run = host.Run({"/N=1", "/U=DEEP", "/Q"});
        if (depth.Named) {
            EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
            continue;
        }
        EXPECT_EQ(run.ExitCode, 1);
        const std::string folder = Root(host) + "/" + host.WorkDir,
                          parent = Root(host) + "/" + above.substr(0, above.size() - 1);
        EXPECT_EQ(run.Stderr.substr(run.Stderr.rfind("panelset: ")),
                  "panelset: cannot look for MAKEWILD.DAT here: the folder " + folder +
                      " is too deep for a DOS name (64 characters below C:\\, DOS allows 63); map the drive to the "
                      "folder above it instead: export PANELSET_DRIVE_C=" +
                      parent + " (this folder is then C:\\WC)\n");
        const std::string advice = "export PANELSET_DRIVE_C=" + parent;
        RunOptions options{
            host.Drive.Path(host.WorkDir), host.Env, {"/bin/sh", "-c", advice + " && exec \"$0\" \"$@\""}};
        const RunResult mapped = RunProgram({"/N=1", "/U=DEEP", "/Q"}, options);
        EXPECT_EQ(mapped.ExitCode, 0) << mapped.Stderr;
        EXPECT_EQ(fixtures::DecodeNode(host.Drive.Read(host.WorkDir + "/NODEINFO.DAT"), 1).User, "DEEP");
    }
}

// An interrupt, a hang-up, a kill or a quit while an update still waits
// for another program's lock (on record 0, or on the node's record with
// record 0 held) ends the run there and then, by the signal: nothing is
// written, not once the other program lets go either, and no log entry.
TEST(FailureWordsStream, SignalDuringALockWaitEndsTheRunWithNothingWritten) {
    struct Wait {
        const char* Name;
        size_t HeldRecord;
    };
    for (const Wait& wait : {Wait{"record 0", 0}, Wait{"the node's record", fixtures::NodeRecordOffset(2)}}) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            SCOPED_TRACE(std::string(wait.Name) + ", signal " + std::to_string(signal));
            Host host;
            const std::string path = host.Drive.Path("WC/NODEINFO.DAT");
            const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
            const LockAttempt lock = TryRecordLock(fd, path, wait.HeldRecord, F_WRLCK);
            if (!lock.Held) {
                if (fd >= 0) close(fd);
                return LockUnavailable(lock);
            }
            const Bytes before = host.NodeInfo();
            RunOptions options{host.Drive.Path("WC"), host.Env};
            options.Signal = signal;
            options.SignalAfterMs = 400;
            if (wait.HeldRecord != 0) {
                // panelset locks record 0 before it waits for the node's record.
                options.SignalWhenLockedPath = path;
                options.SignalWhenLockedAt = 0;
            }
            // The other program lets go after the signal, well within the retries.
            std::thread letGo([fd] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                close(fd);
            });
            const RunResult run = RunProgram({"/N=2", "/U=CANCELLED", "/Q"}, options);
            letGo.join();
            ASSERT_TRUE(run.Signalled) << run.Stderr;
            EXPECT_FALSE(run.TimedOut);
            EXPECT_EQ(run.ExitCode, -1) << "ended otherwise than by the signal: " << run.Stderr;
            EXPECT_EQ(host.NodeInfo(), before);
            EXPECT_FALSE(host.HasErrorLog()) << host.ErrorLog();
        }
    }
}

// A refusal that is no lock says what to check, and no count of tries: the
// user the run is under against the file's owner and mode.  Root is never
// refused for a mode, so as root the run is made as nobody, on a copy of the
// program inside the host's own folder: the build may lie where nobody
// cannot reach (a checkout under /root), and an emulator must read it.  No
// folder above the host's own is changed.
TEST(FailureWordsStream, AccessDeniedNamesTheUserAndTheFilesOwnerAndMode) {
    Host host;
    const std::string path = host.Drive.Path("WC/NODEINFO.DAT");
    RunOptions options{host.Drive.Path("WC"), host.Env};
    std::string user = UserNameOf(getuid()), owner = user;
    if (getuid() == 0) {
        const std::string setpriv = FindTool("setpriv");
        if (setpriv.empty()) SKIP_OUTSIDE_CI("setpriv (Debian package util-linux) is not installed");
        const std::filesystem::path top = host.Drive.Root();
        for (std::filesystem::path above = top.parent_path(); above != above.parent_path(); above = above.parent_path())
            if ((std::filesystem::status(above).permissions() & std::filesystem::perms::others_exec) ==
                std::filesystem::perms::none)
                GTEST_SKIP() << "nobody cannot pass " << above << " to reach the host's folder";
        options.Prefix = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        options.Program = host.Drive.Path("panelset");
        std::filesystem::copy_file(PanelsetBinary(), options.Program);
        chmod(options.Program.c_str(), 0755);
        user = UserNameOf(65534);
        // nobody may reach the folder, not the file.
        for (std::filesystem::path folder = host.Drive.Path("WC"); folder != top.parent_path();
             folder = folder.parent_path())
            chmod(folder.c_str(), 0755);
        chmod(path.c_str(), 0600);
    } else {
        chmod(path.c_str(), 0);
    }
    const Bytes before = host.Drive.Read("WC/NODEINFO.DAT");
    const RunResult run = RunProgram({"/N=1", "/Q"}, options);
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    const std::string mode = getuid() == 0 ? "rw-------" : "---------";
    EXPECT_EQ(run.FailureLine.rfind("panelset: cannot open C:\\WC\\NODEINFO.DAT (" + Root(host) +
                                        "/WC/NODEINFO.DAT on this host): access denied; check the user this run is "
                                        "under (" +
                                        user + ") against the file's owner and mode (" + owner + ", " + mode + ")",
                                    0),
              0u)
        << run.Stderr;
    EXPECT_EQ(run.FailureLine.find("tried"), std::string::npos) << run.Stderr;
    chmod(path.c_str(), 0644);
    EXPECT_EQ(host.Drive.Read("WC/NODEINFO.DAT"), before);
}

// A disk that fails every read of NODEINFO.DAT with EIO: a device error,
// in words.  strace makes the host's read fail.
TEST(FailureWordsStream, DeviceErrorInWords) {
    const std::string strace = FindTool("strace");
    if (strace.empty()) SKIP_OUTSIDE_CI("strace (Debian package strace) is not installed");
    Host host;
    const std::string nodeinfo = std::filesystem::canonical(host.Drive.Path("WC/NODEINFO.DAT")).string();
    const std::vector<std::string> failingReads = {strace,
                                                   "-f",
                                                   "-qq",
                                                   "-o",
                                                   "/dev/null",
                                                   "-P",
                                                   nodeinfo,
                                                   "-e",
                                                   "trace=read,pread64",
                                                   "-e",
                                                   "inject=read,pread64:error=EIO"};
    // The same fault on a program of the machine's first: cat fails its read.
    std::vector<std::string> trial = failingReads;
    trial.insert(trial.end(), {"sh", "-c", "cat \"$0\" >/dev/null 2>&1 || exit 42", nodeinfo});
    if (const support::ToolTrial injection = support::TryTool(trial, 42); !injection.Works)
        SKIP_OUTSIDE_CI("strace cannot inject faults here: " << injection.Words);
    RunOptions options{host.Drive.Path("WC"), host.Env, failingReads, 60};
    const RunResult run = RunProgram({"/N=1", "/U=NEVER", "/Q"}, options);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.FailureLine, "panelset: cannot read C:\\WC\\NODEINFO.DAT (" + Root(host) +
                                   "/WC/NODEINFO.DAT on this host): device error: read fault (tried 101 times)\n");
}

}  // namespace
}  // namespace panelset::blackbox
