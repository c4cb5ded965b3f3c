// panelset.exe under wine, run as a Windows script would run it: output to
// a pipe, the host's files in a directory that wine shows as Z:\tmp\....
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>

#include "tests/support/json_decode.h"
#include "tests/support/node_listing.h"
#include "tests/wine/wine_harness.h"

namespace panelset::wine {
namespace {

using namespace std::chrono_literals;
using fixtures::BuildMakewild;
using fixtures::BuildNodeInfo;
using fixtures::DecodeNode;
using fixtures::MakewildPlan;
using fixtures::NodeInfoPlan;
using fixtures::SampleNodes;

constexpr int SampleNodeCount = 8;
const std::string Updated = "NODEINFO.DAT is updated.";

bool Contains(const std::vector<std::string>& rows, const std::string& text) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

// A host whose MAKEWILD.DAT names `nodeInfoDir` (relative to the scratch
// root, "" for the root itself) as the home of NODEINFO.DAT, with both
// files in the root unless told otherwise.
struct Host {
    ScratchDir Dir;
    NodeInfoPlan Nodes = SampleNodes(SampleNodeCount);

    void WriteMakewild(const std::string& where, const std::string& nodeInfoDir) const {
        MakewildPlan plan;
        plan.NodeInfoDir = WindowsPath(Dir, nodeInfoDir, true);
        Dir.Write(where.empty() ? "MAKEWILD.DAT" : where + "/MAKEWILD.DAT", BuildMakewild(plan));
    }
    void WriteNodeInfo(const std::string& where = "") const {
        Dir.Write(where.empty() ? "NODEINFO.DAT" : where + "/NODEINFO.DAT", BuildNodeInfo(Nodes));
    }
    void WriteBoth() const {
        WriteMakewild("", "");
        WriteNodeInfo();
    }
};

std::string LogText(const Host& host) {
    const Bytes log = host.Dir.Read("PANELSET.ERR");
    return std::string(log.begin(), log.end());
}

// ---- the same run under wine and on Linux -------------------------------

struct SameRunCase {
    const char* Name;
    std::vector<std::string> Args;
    int ExitCode;
    std::string PageHolds;  // "" for an empty page
    bool Writes;            // NODEINFO.DAT changes
    std::function<void(Host&)> Setup = [](Host& host) { host.WriteBoth(); };
};

void PrintTo(const SameRunCase& c, std::ostream* os) { *os << c.Name; }

class SameRun : public testing::TestWithParam<SameRunCase> {};

// The Linux build of the same core sees the scratch root through a drive
// Z: mapped to /, as wine does, so both runs see the same DOS names.
RunResult RunOnLinux(const std::vector<std::string>& args, const std::string& workDir) {
    Launch launch;
    launch.Args = {LinuxPanelset()};
    launch.Args.insert(launch.Args.end(), args.begin(), args.end());
    launch.WorkDir = workDir;
    launch.ExtraEnv = {{"PANELSET_DRIVE_Z", "/"}};
    return Run(launch);
}

TEST_P(SameRun, PageExitCodeAndFilesMatchTheLinuxProgram) {
    const SameRunCase& c = GetParam();
    Host windows;
    c.Setup(windows);
    const Bytes before = windows.Dir.Read("NODEINFO.DAT");
    const RunResult run = RunPanelset(c.Args, windows.Dir.Root());
    const std::vector<std::string> page = PageRows(run.PageText);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Stderr;
    if (c.PageHolds.empty()) EXPECT_EQ(run.PageText, "");
    else EXPECT_TRUE(Contains(page, c.PageHolds)) << run.Stdout << run.Stderr;
    // A script that captures standard output gets nothing from a failed run.
    if (c.ExitCode != 0) {
        EXPECT_EQ(run.Stdout, "");
    }
    EXPECT_EQ(c.Writes, windows.Dir.Read("NODEINFO.DAT") != before);

    Host onLinux;
    c.Setup(onLinux);
    const RunResult reference = RunOnLinux(c.Args, onLinux.Dir.Root());
    EXPECT_EQ(run.ExitCode, reference.ExitCode);
    EXPECT_EQ(page, Page(reference.PageText).Rows()) << "the Linux page ends its lines with LF";
    EXPECT_EQ(run.Stdout.empty(), reference.Stdout.empty());
    EXPECT_EQ(windows.Dir.Read("NODEINFO.DAT"), onLinux.Dir.Read("NODEINFO.DAT"));
    EXPECT_EQ(windows.Dir.Exists("PANELSET.ERR"), onLinux.Dir.Exists("PANELSET.ERR"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SameRun,
    testing::Values(
        SameRunCase{
            "EveryField", {"/N=1", "/B=2400", "/U=John", "Q.", "Public", "/F=Here", "/O=0", "/S=3"}, 0, Updated, true},
        SameRunCase{"Deactivate", {"/N=3", "/D"}, 0, Updated, true},
        // ë is in code page 437, ø is not and becomes "?".
        SameRunCase{"CodePage437Text", {"/N=1", "/U=Zoë", "Bø"}, 0, "User: ZOë B?", true},
        SameRunCase{"NewlyActiveNode", {"/N=5", "/U=NEWCOMER", "/B=0"}, 0, Updated, true},
        SameRunCase{"Quiet", {"/N=2", "/U=Quiet", "/Q"}, 0, "", true},
        SameRunCase{"UsageForAnEmptyLine", {}, 0, "PANELSET Calling Syntax:", false},
        SameRunCase{"UsageForAnUnknownSwitch", {"/X=1"}, 2, "PANELSET Calling Syntax:", false},
        SameRunCase{"UsageForNode251", {"/N=251"}, 2, "PANELSET Calling Syntax:", false},
        SameRunCase{"NodeNotInitialised", {"/N=20", "/U=NOBODY"}, 3, "20", false},
        SameRunCase{"NodeInfoMissing",
                    {"/N=1", "/U=NEVER"},
                    1,
                    "ECode error: 258, Element: 0",
                    false,
                    [](Host& host) { host.WriteMakewild("", ""); }},
        SameRunCase{"JsonListWithoutNodeInfo",
                    {"/L", "/J"},
                    1,
                    "ECode error: 258, Element: 0",
                    false,
                    [](Host& host) { host.WriteMakewild("", ""); }},
        // A directory opened as a file is "access denied", as under DOS.
        SameRunCase{"NodeInfoIsADirectory",
                    {"/N=1", "/U=NEVER"},
                    1,
                    "ECode error: 261, Element: 0",
                    false,
                    [](Host& host) {
                        host.WriteMakewild("", "");
                        host.Dir.MakeDir("NODEINFO.DAT");
                    }},
        SameRunCase{"ResponseFile",
                    {"@RESP.TXT"},
                    0,
                    Updated,
                    true,
                    [](Host& host) {
                        host.WriteBoth();
                        host.Dir.WriteText("RESP.TXT", "/N=2 /U=FIRST\r\n/N=3 /U=SECOND\r\nno switch here\r\n");
                    }},
        // Two matches are no response file: the text after "@" is taken as the
        // command line, and it has no node number.
        SameRunCase{"ResponsePatternOfTwoFiles",
                    {"@R*.TXT"},
                    2,
                    "PANELSET Calling Syntax:",
                    false,
                    [](Host& host) {
                        host.WriteBoth();
                        host.Dir.WriteText("R1.TXT", "/N=1 /U=ONE\r\n");
                        host.Dir.WriteText("R2.TXT", "/N=2 /U=TWO\r\n");
                    }},
        // A name starting with a dot is a hidden file to wine, as to the Linux
        // program; the probe for a response file counts hidden entries.
        SameRunCase{"HiddenResponseFile",
                    {"@.RESP"},
                    0,
                    Updated,
                    true,
                    [](Host& host) {
                        host.WriteBoth();
                        host.Dir.WriteText(".RESP", "/N=4 /U=HIDDEN\r\n");
                    }},
        // No digit after "/N=" is no node number, and an empty value is empty.
        SameRunCase{"NodeSwitchWithoutDigits", {"/N=", "/D", "/Q"}, 2, "PANELSET Calling Syntax:", false},
        SameRunCase{"EmptyValuesBlankBothTexts", {"/N=1", "/U=", "/F=", "/O=1", "/Q"}, 0, "", true},
        SameRunCase{"QuestionMarkAsksForTheScreen", {"/?"}, 0, "PANELSET Calling Syntax:", false},
        // The program's own options: each argument as the shell passed it.
        SameRunCase{"OptionsWithSlashesAndAnAccent",
                    {"--node", "1", "--user", "AC/DC", "--from", "Köln/Bonn", "--operation", "3", "--quiet"},
                    0,
                    "",
                    true},
        SameRunCase{"OptionsWithQuotesEqualsAndBlanks",
                    {"--node=2", "--user=a \"b\" c", "--from", "x=y /D", "-o", "3"},
                    0,
                    "User: a \"b\" c",
                    true},
        SameRunCase{"OptionsWithEmptyTexts", {"-n", "3", "-u", "", "-f", "", "-o1"}, 0, Updated, true},
        SameRunCase{"OptionsRefused", {"--node", "abc"}, 2, "", false},
        SameRunCase{"OptionsList", {"--list"}, 0, "Node Baud  User", false},
        SameRunCase{"ResponseNameIsADirectory",
                    {"@SUB"},
                    1,
                    "",
                    false,
                    [](Host& host) {
                        host.WriteBoth();
                        host.Dir.MakeDir("SUB");
                    }}),
    [](const testing::TestParamInfo<SameRunCase>& info) { return std::string(info.param.Name); });

// ---- what each run leaves -------------------------------------------------

TEST(Update, ChangesTheNodeFieldsAndNothingElse) {
    Host host;
    host.WriteBoth();
    const Bytes before = host.Dir.Read("NODEINFO.DAT");
    const RunResult run = RunPanelset({"/N=1", "/B=2400", "/U=John", "Smith", "/F=Portland"}, host.Dir.Root());
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    const Bytes after = host.Dir.Read("NODEINFO.DAT");
    const auto node = DecodeNode(after, 1);
    EXPECT_EQ(node.User, "JOHN SMITH");
    EXPECT_EQ(node.From, "PORTLAND");
    EXPECT_EQ(node.Baud, 2400);
    const size_t record = fixtures::NodeRecordOffset(1);
    for (size_t offset : fixtures::DifferingOffsets(before, after)) {
        ASSERT_GE(offset, record);
        EXPECT_TRUE(fixtures::IsNodeFieldOffset(offset - record)) << "offset " << offset;
    }
    const std::vector<std::string> page = PageRows(run.Stdout);
    ASSERT_EQ(page.size(), 24u);
    EXPECT_EQ(
        page[0], "╔" + [] {
            std::string s;
            for (int i = 0; i < 77; ++i) s += "═";
            return s;
        }() + "╗");
    EXPECT_TRUE(Contains(page, "User: JANE DOE")) << run.Stdout;
    EXPECT_TRUE(Contains(page, "User: JOHN SMITH")) << run.Stdout;
    EXPECT_NE(page[22].find(Updated), std::string::npos);
    // A Windows script reads text lines: each ends in CR LF.
    EXPECT_EQ(std::count(run.Stdout.begin(), run.Stdout.end(), '\n'),
              std::count(run.Stdout.begin(), run.Stdout.end(), '\r'));
}

TEST(Update, QuietPrintsNothingAndUpdates) {
    Host host;
    host.WriteBoth();
    const RunResult run = RunPanelset({"/N=6", "/U=SILENT", "/Q"}, host.Dir.Root());
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stdout, "");
    EXPECT_EQ(DecodeNode(host.Dir.Read("NODEINFO.DAT"), 6).User, "SILENT");
    EXPECT_TRUE(fixtures::NodeActive(host.Dir.Read("NODEINFO.DAT"), 6));
}

TEST(Update, NodeInfoDirectoryWithACodePage437Name) {
    // Byte 0x90 is É in code page 437; on the disk the name is Unicode.
    Host host;
    host.Dir.MakeDir("BBS\xC3\x89");
    MakewildPlan plan;
    plan.NodeInfoDir = WindowsPath(host.Dir, "BBS", false) + "\x90\\";
    host.Dir.Write("MAKEWILD.DAT", BuildMakewild(plan));
    host.WriteNodeInfo("BBS\xC3\x89");
    const RunResult run = RunPanelset({"/N=2", "/U=ACCENTED", "/Q"}, host.Dir.Root());
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_EQ(DecodeNode(host.Dir.Read("BBS\xC3\x89/NODEINFO.DAT"), 2).User, "ACCENTED");
}

TEST(Update, ResponseFileUsesItsLastNodeLine) {
    Host host;
    host.WriteBoth();
    host.Dir.WriteText("RESP.TXT", "/N=2 /U=FIRST\r\n/N=3 /U=SECOND /Q\r\n");
    const RunResult run = RunPanelset({"@RESP.TXT"}, host.Dir.Root());
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_EQ(run.Stdout, "");
    const Bytes after = host.Dir.Read("NODEINFO.DAT");
    EXPECT_EQ(DecodeNode(after, 3).User, "SECOND");
    EXPECT_EQ(DecodeNode(after, 2).User, "");
}

// From the Windows command shell the program name comes unquoted, and the
// exit code is what the script sees.
TEST(Update, FromTheWindowsCommandShell) {
    const std::string exe = support::DosName('Z', PanelsetExe());
    struct ShellCase {
        std::string Tail;
        int ExitCode;
        std::string User;
    };
    for (const ShellCase& c : {ShellCase{"/N=2 /U=VIA CMD /Q", 0, "VIA CMD"}, ShellCase{"/N=300 /U=NEVER", 2, ""}}) {
        SCOPED_TRACE(c.Tail);
        Host host;
        host.WriteBoth();
        Launch launch;
        launch.Args = {WineProgram(), "cmd.exe", "/c", exe + " " + c.Tail};
        launch.WorkDir = host.Dir.Root();
        const RunResult run = wine::Run(launch);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Stdout << run.Stderr;
        EXPECT_EQ(DecodeNode(host.Dir.Read("NODEINFO.DAT"), 2).User, c.User);
    }
}

TEST(Update, NodeNotInitialisedLeavesTheFile) {
    Host host;
    host.WriteBoth();
    const Bytes before = host.Dir.Read("NODEINFO.DAT");
    const RunResult run = RunPanelset({"/N=8", "/U=NOBODY", "/Q"}, host.Dir.Root());
    EXPECT_EQ(run.ExitCode, 3) << run.Stderr;
    EXPECT_EQ(host.Dir.Read("NODEINFO.DAT"), before);
}

// ---- finding MAKEWILD.DAT ----------------------------------------------------

TEST(Locate, MakewildFoundAlongPath) {
    // Wine puts WINEPATH in front of the Windows PATH it makes.  The entries
    // before the host's name a drive with no disk, a drive that does not
    // exist and a missing directory: each is passed over without a word.
    Host host;
    host.Dir.MakeDir("WORK");
    host.Dir.MakeDir("WC");
    host.WriteMakewild("WC", "WC");
    host.WriteNodeInfo("WC");
    const RunResult run = RunPanelset({"/N=1", "/U=ON", "PATH", "/Q"}, host.Dir.Path("WORK"),
                                      {{"WINEPATH", "A:\\;Q:\\WC;C:\\NOWHERE;" + WindowsPath(host.Dir, "WC", false)}});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_EQ(DecodeNode(host.Dir.Read("WC/NODEINFO.DAT"), 1).User, "ON PATH");
    EXPECT_FALSE(host.Dir.Exists("WORK/PANELSET.ERR"));
}

TEST(Locate, MakewildInACurrentDirectoryTooLongForDos) {
    // DOS names at most 63 bytes below the root: the directory is named by
    // its short name instead.
    Host host;
    const std::string deep = "a-rather-long-directory-name/another-long-directory-name/and-a-third-one";
    host.Dir.MakeDir(deep);
    host.WriteMakewild(deep, "");
    host.WriteNodeInfo();
    const RunResult run = RunPanelset({"/N=1", "/U=DEEP", "/Q"}, host.Dir.Path(deep));
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_EQ(DecodeNode(host.Dir.Read("NODEINFO.DAT"), 1).User, "DEEP");
}

TEST(Locate, MakewildNowhereIsLoggedWithCrLf) {
    Host host;
    host.Dir.MakeDir("WORK");
    host.Dir.MakeDir("WC");
    host.WriteMakewild("WC", "WC");
    host.WriteNodeInfo("WC");
    const RunResult run = RunPanelset({"/N=1", "/U=NEVER"}, host.Dir.Path("WORK"));
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    EXPECT_TRUE(Contains(PageRows(run.PageText), "Unable to locate MAKEWILD.DAT in the DOS path.")) << run.Stderr;
    const Bytes log = host.Dir.Read("WORK/PANELSET.ERR");
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("Unable to locate MAKEWILD.DAT in the DOS path.\r\n"), std::string::npos) << text;
}

TEST(Fatal, NodeInfoMissingGivesECode258) {
    Host host;
    host.WriteMakewild("", "");
    const RunResult run = RunPanelset({"/N=1", "/U=NEVER"}, host.Dir.Root());
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    const std::vector<std::string> page = PageRows(run.PageText);
    ASSERT_GE(page.size(), 22u) << run.Stderr;
    EXPECT_NE(page[21].find("ECode error: 258, Element: 0"), std::string::npos) << run.Stderr;
    const std::string log = LogText(host);
    EXPECT_NE(log.find(" ++ ECode:  258\r\n"), std::string::npos) << log;
    // Every line of the log ends in CR LF.
    for (size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1))
        EXPECT_TRUE(at > 0 && log[at - 1] == '\r') << "bare LF at " << at;
    EXPECT_FALSE(host.Dir.Exists("NODEINFO.DAT"));
}

// A log whose last entry was cut short gets the next entry on a line of its
// own; one that ends well is appended to as it is.
TEST(Fatal, AnEntryAfterALineCutShortBeginsOnANewLine) {
    for (const auto& [before, between] : {std::pair<std::string, std::string>{"earlier entr", "\r\n"},
                                          std::pair<std::string, std::string>{"earlier entry\r\n", ""}}) {
        SCOPED_TRACE(before);
        Host host;
        host.WriteMakewild("", "");
        host.Dir.WriteText("PANELSET.ERR", before);
        const RunResult run = RunPanelset({"/N=1", "/Q"}, host.Dir.Root());
        EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
        const std::string log = LogText(host);
        const std::string head = before + between + "\r\n-----------------------\r\nError occurred at: ";
        EXPECT_EQ(log.substr(0, head.size()), head) << log;
    }
}

// ---- another node holding the records ---------------------------------------

struct Holder {
    Running Process;
    std::string Marker;
};

// Starts the lock holder on a record and waits until it holds the lock.
Holder HoldRecord(const Host& host, int holdMs, size_t offset, bool shared = false) {
    Holder holder;
    holder.Marker = "LOCKED.FLG";
    Launch launch;
    launch.Args = {WineProgram(),          LockerExe(),  "NODEINFO.DAT", std::to_string(offset), "241",
                   std::to_string(holdMs), holder.Marker};
    if (shared) launch.Args.push_back("shared");
    launch.WorkDir = host.Dir.Root();
    holder.Process = Start(launch);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!host.Dir.Exists(holder.Marker) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    return holder;
}

Holder HoldRecordZero(const Host& host, int holdMs) { return HoldRecord(host, holdMs, 0); }

// Wine, unlike Windows, lets a process read and write a range that another
// has locked, so under wine the wait comes from panelset's own lock call.
TEST(Contention, WaitsForARecordLockAndThenUpdates) {
    Host host;
    host.WriteBoth();
    constexpr int HoldMs = 1000;
    Holder holder = HoldRecordZero(host, HoldMs);
    ASSERT_TRUE(host.Dir.Exists(holder.Marker)) << "the lock holder did not start";
    const auto locked = std::chrono::steady_clock::now();
    const RunResult run = RunPanelset({"/N=1", "/U=WAITED", "/Q"}, host.Dir.Root());
    const RunResult held = Wait(holder.Process);
    EXPECT_EQ(held.ExitCode, 0) << held.Stderr;
    EXPECT_EQ(run.ExitCode, 0) << LogText(host) << run.Stderr;
    // The marker is seen a little after the holder starts counting.
    EXPECT_GE(run.Ended - locked, std::chrono::milliseconds(HoldMs - 100));
    EXPECT_EQ(DecodeNode(host.Dir.Read("NODEINFO.DAT"), 1).User, "WAITED");
}

TEST(Contention, GivesUpOnALockThatStays) {
    Host host;
    host.WriteBoth();
    const Bytes before = host.Dir.Read("NODEINFO.DAT");
    Holder holder = HoldRecordZero(host, 15000);
    ASSERT_TRUE(host.Dir.Exists(holder.Marker)) << "the lock holder did not start";
    const RunResult run = RunPanelset({"/N=1", "/U=REFUSED", "/Q"}, host.Dir.Root());
    holder.Process.Signal(SIGKILL);
    Wait(holder.Process, 5);
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    EXPECT_NE(LogText(host).find(" ++ ECode:  289\r\n"), std::string::npos) << LogText(host);
    EXPECT_EQ(host.Dir.Read("NODEINFO.DAT"), before);
}

// ---- the node list ----------------------------------------------------------------

// Into a pipe or a file the list is code page 437 with CR LF, as the DOS
// program writes it.
NodeInfoPlan ListedNodes() {
    NodeInfoPlan plan;
    plan.Nodes = {
        {true, 3, 1, "Jos\x82", -1,
         "Caf\x82\x1b"
         "Bar",
         -1, 14400},
        {false, 1, 0, "", -1, "", -1, 0},
        {true, 3, 0, "ABCDEFGHIJKLMNOPQRSTUVWXY", -1, "0123456789012345678901234", -1, 65535},
    };
    return plan;
}

const std::string ListedText = support::NodeListing(
    "Sample Wildcat! BBS",
    {
        "*  0 14400 Jos\x82                      Caf\x82?Bar               Transferring a File",
        "   1 LOCAL                                                  Waiting for Calls",
        "*  2 65535 ABCDEFGHIJKLMNOPQRSTUVWXY 0123456789012345678901 Online",
    },
    "\r\n");

TEST(List, IntoAPipeIsCodePage437WithCrLfAndTheFileStays) {
    Host host;
    host.Nodes = ListedNodes();
    host.WriteBoth();
    const Bytes before = host.Dir.Read("NODEINFO.DAT");
    const RunResult run = RunPanelset({"/L"}, host.Dir.Root());
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stdout, ListedText);
    EXPECT_EQ(host.Dir.Read("NODEINFO.DAT"), before);
    EXPECT_FALSE(host.Dir.Exists("PANELSET.ERR"));
}

// The node list as JSON into a pipe: plain ASCII with CR LF, the Linux
// program's document for the same NODEINFO.DAT but for the line ends, and
// one that Python and jq read.
TEST(List, JsonIntoAPipeIsTheLinuxDocument) {
    Host host;
    host.Nodes = jsontest::SampleNodes();
    host.WriteBoth();
    const RunResult run = RunPanelset({"/L", "/J"}, host.Dir.Root());
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    const std::string lf = jsontest::WithLfLineEnds(run.Stdout);
    EXPECT_EQ(lf.size() + std::count(run.Stdout.begin(), run.Stdout.end(), '\n'), run.Stdout.size())
        << "every line ends in CR LF";
    if (LinuxPanelset().empty()) SKIP_OUTSIDE_CI("the Linux panelset is not built; compared with nothing");
    const RunResult reference = RunOnLinux({"/L", "/J"}, host.Dir.Root());
    ASSERT_EQ(reference.ExitCode, 0) << reference.Stderr;
    EXPECT_EQ(lf, reference.Stdout);
    if (jsontest::PythonProgram().empty() || jsontest::JqProgram().empty())
        SKIP_OUTSIDE_CI("python3 and jq (Debian packages python3, jq) read the JSON list back");
    host.Dir.WriteText("WHO.JSN", run.Stdout);
    const jsontest::Decoded python = jsontest::DecodeWithPython(host.Dir.Path("WHO.JSN"));
    const jsontest::Decoded jq = jsontest::DecodeWithJq(host.Dir.Path("WHO.JSN"));
    EXPECT_EQ(python.ExitCode, 0) << python.Output;
    EXPECT_EQ(jq.ExitCode, 0) << jq.Output;
    EXPECT_EQ(python.Output, jq.Output);
    EXPECT_NE(python.Output.find("|Jos\u00e9 M\u00fcller \"JM\" \\ \x01\x7f\u00a0|"), std::string::npos)
        << python.Output;
}

TEST(List, IntoAFileFromTheWindowsCommandShell) {
    const std::string exe = support::DosName('Z', PanelsetExe());
    Host host;
    host.Nodes = ListedNodes();
    host.WriteBoth();
    Launch launch;
    launch.Args = {WineProgram(), "cmd.exe", "/c", exe + " /L > WHO.TXT"};
    launch.WorkDir = host.Dir.Root();
    const RunResult run = wine::Run(launch);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    const Bytes who = host.Dir.Read("WHO.TXT");
    EXPECT_EQ(std::string(who.begin(), who.end()), ListedText);
}

// Far more than one buffer of lines: every one arrives, in order.
TEST(List, EveryNodeUpTo250IntoAPipe) {
    Host host;
    host.Nodes.Nodes.assign(251, {});
    host.WriteBoth();
    const RunResult run = RunPanelset({"/L"}, host.Dir.Root());
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    const Bytes nodeInfo = host.Dir.Read("NODEINFO.DAT");
    std::vector<std::string> lines;
    for (int node = 0; node <= 250; ++node)
        lines.push_back(
            support::NodeListLine(fixtures::NodeActive(nodeInfo, node), node, "LOCAL", "", "", "Node is Down"));
    EXPECT_EQ(run.Stdout, support::NodeListing("Sample Wildcat! BBS", lines, "\r\n"));
}

// The lines are written at the end: a full disk then still fails the run.
TEST(List, IntoAFullDiskEndsThroughTheFatalPath) {
    Host host;
    host.Nodes = ListedNodes();
    host.WriteBoth();
    Launch launch;
    launch.Args = {"/bin/sh", "-c", "exec \"$0\" \"$1\" /L > /dev/full", WineProgram(), PanelsetExe()};
    launch.WorkDir = host.Dir.Root();
    const RunResult run = wine::Run(launch);
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    EXPECT_NE(LogText(host).find(" ++ ECode:  295\r\n"), std::string::npos) << LogText(host) << run.Stderr;
}

// Help or the version that cannot be delivered says what it could not write.
TEST(HostLine, HelpAndVersionIntoAFullDiskSayWhatWasNotWritten) {
    Host host;
    host.WriteBoth();
    for (auto [option, words] : {std::pair{"--help", "cannot write the help to standard output"},
                                 {"--version", "cannot write the version to standard output"}}) {
        Launch launch;
        launch.Args = {"/bin/sh", "-c", "exec \"$0\" \"$1\" \"$2\" > /dev/full", WineProgram(), PanelsetExe(), option};
        launch.WorkDir = host.Dir.Root();
        const RunResult run = wine::Run(launch);
        EXPECT_EQ(run.ExitCode, 1) << option;
        EXPECT_NE(run.Stderr.find(words), std::string::npos) << run.Stderr;
    }
}

// A pipe whose reader has gone before the list is written: the line says
// that the reader closed the pipe.
TEST(List, IntoAClosedPipeSaysTheReaderClosedIt) {
    const std::string python = PythonProgram();
    if (python.empty())
        SKIP_OUTSIDE_CI("python3 (Debian package python3) is missing; a closed pipe is not tested under wine");
    Host host;
    host.Nodes = ListedNodes();
    host.WriteBoth();
    Launch launch;
    launch.Args = {python,
                   "-c",
                   "import os, sys\nr, w = os.pipe()\nos.close(r)\nos.dup2(w, 1)\nos.execv(sys.argv[1], sys.argv[1:])",
                   WineProgram(),
                   PanelsetExe(),
                   "/L"};
    launch.WorkDir = host.Dir.Root();
    const RunResult run = wine::Run(launch);
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    EXPECT_EQ(run.FailureLine, "panelset: cannot write the node list to standard output: the reader closed the pipe\r\n")
        << run.Stderr;
    EXPECT_NE(LogText(host).find(" ++ ECode:  365\r\n"), std::string::npos) << LogText(host) << run.Stderr;
}

// The holder's exclusive lock on node 1's record: the list waits for it.
TEST(List, WaitsForALockedRecordThenLists) {
    Host host;
    host.Nodes = ListedNodes();
    host.WriteBoth();
    constexpr int HoldMs = 1000;
    Holder holder = HoldRecord(host, HoldMs, fixtures::NodeRecordOffset(1));
    ASSERT_TRUE(host.Dir.Exists(holder.Marker)) << "the lock holder did not start";
    const auto locked = std::chrono::steady_clock::now();
    const RunResult run = RunPanelset({"/L"}, host.Dir.Root());
    const RunResult held = Wait(holder.Process);
    EXPECT_EQ(held.ExitCode, 0) << held.Stderr;
    EXPECT_EQ(run.ExitCode, 0) << LogText(host) << run.Stderr;
    EXPECT_GE(run.Ended - locked, std::chrono::milliseconds(HoldMs - 100));
    EXPECT_EQ(run.Stdout, ListedText);
}

// A record that stays locked ends the list through the fatal path; the page
// goes to standard error, so the list's lines stay as they were written.
TEST(List, GivesUpOnALockThatStaysAndKeepsThePageOutOfTheList) {
    Host host;
    host.Nodes = ListedNodes();
    host.WriteBoth();
    Holder holder = HoldRecord(host, 15000, fixtures::NodeRecordOffset(1));
    ASSERT_TRUE(host.Dir.Exists(holder.Marker)) << "the lock holder did not start";
    const RunResult run = RunPanelset({"/L"}, host.Dir.Root());
    holder.Process.Signal(SIGKILL);
    Wait(holder.Process, 5);
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    EXPECT_EQ(run.Stdout, "") << "the list is one snapshot: nothing of a file not read whole";
    EXPECT_NE(run.Stderr.find("ECode error: 289, Element: 0"), std::string::npos) << run.Stderr;
    EXPECT_NE(LogText(host).find(" ++ ECode:  289\r\n"), std::string::npos) << LogText(host);
}

// Another reader's shared lock does not hold up the list's own.
TEST(List, SharedLockOfAnotherReaderDoesNotHoldItUp) {
    Host host;
    host.Nodes = ListedNodes();
    host.WriteBoth();
    Holder holder = HoldRecord(host, 5000, fixtures::NodeRecordOffset(1), true);
    ASSERT_TRUE(host.Dir.Exists(holder.Marker)) << "the lock holder did not start";
    const auto locked = std::chrono::steady_clock::now();
    const RunResult run = RunPanelset({"/L"}, host.Dir.Root());
    EXPECT_EQ(run.ExitCode, 0) << LogText(host) << run.Stderr;
    EXPECT_LT(run.Ended - locked, 4000ms) << "the list waited for a reader";
    EXPECT_EQ(run.Stdout, ListedText);
    holder.Process.Signal(SIGKILL);
    Wait(holder.Process, 5);
}

// ---- in a console -------------------------------------------------------------

std::string Rule(const char* left, const char* right) {
    std::string rule = left;
    for (int i = 0; i < 77; ++i) rule += "═";
    return rule + right;
}

// Skipping must stand in the test body itself: GTEST_SKIP and FAIL return
// only from the function they are in.
constexpr const char* TmuxMissing = "tmux (Debian package tmux) is missing; console runs not tested";

struct WindowCase {
    const char* Name;
    int Rows;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.Name; }

class ConsoleWindow : public testing::TestWithParam<WindowCase> {};

// The box fills the window, whatever its height; the run ends one line
// below it, so the window has moved up by a row when the program is done.
TEST_P(ConsoleWindow, BoxFillsTheWindowAndTheNodeIsUpdated) {
    if (TmuxProgram().empty()) SKIP_OUTSIDE_CI(TmuxMissing);
    const int rows = GetParam().Rows;
    Host host;
    host.WriteBoth();
    TerminalSession terminal(rows, 80);
    terminal.Start(host.Dir.Root(), {WineProgram(), PanelsetExe(), "/N=1", "/U=AT", "THE", "CONSOLE"});
    ASSERT_EQ(terminal.WaitForExit(30s), 0);
    const std::vector<std::string> screen = terminal.Screen();
    ASSERT_GE(screen.size(), static_cast<size_t>(rows - 1));
    EXPECT_EQ(screen[rows - 2], Rule("╚", "╝"));
    EXPECT_EQ(screen[3], Rule("╠", "╣"));
    EXPECT_TRUE(Contains(screen, "User: AT THE CONSOLE")) << testing::PrintToString(screen);
    EXPECT_TRUE(Contains(screen, Updated));
    EXPECT_EQ(DecodeNode(host.Dir.Read("NODEINFO.DAT"), 1).User, "AT THE CONSOLE");
    // The colour display's light cyan on blue, and yellow for the heading.
    const std::vector<std::string> colours = terminal.ScreenInColour();
    EXPECT_TRUE(Contains(colours, "\x1b[96m\x1b[44m")) << testing::PrintToString(colours);
    EXPECT_TRUE(Contains(colours, "\x1b[93mSample Wildcat! BBS"));
}

INSTANTIATE_TEST_SUITE_P(Heights, ConsoleWindow, testing::Values(WindowCase{"Rows25", 25}, WindowCase{"Rows40", 40}),
                         [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.Name); });

// On a console the list is the console's own text, and nothing else is drawn.
TEST(ConsoleList, ShowsTheListInTheConsolesOwnText) {
    if (TmuxProgram().empty()) SKIP_OUTSIDE_CI(TmuxMissing);
    Host host;
    host.Nodes = ListedNodes();
    host.WriteBoth();
    const std::string exe = support::DosName('Z', PanelsetExe());
    TerminalSession terminal(25, 80);
    // A console code page other than 437: bytes would be misread, text is not.
    terminal.Start(host.Dir.Root(), {WineProgram(), "cmd.exe", "/c", "chcp 65001 >NUL & " + exe + " /L"});
    ASSERT_EQ(terminal.WaitForExit(30s), 0);
    const std::vector<std::string> screen = terminal.Screen();
    EXPECT_TRUE(
        Contains(screen, "*  0 14400 Jos\u00e9                      Caf\u00e9?Bar               Transferring a File"))
        << testing::PrintToString(screen);
    EXPECT_TRUE(Contains(screen, support::ListLegend)) << testing::PrintToString(screen);
    EXPECT_FALSE(Contains(screen, "\u2550")) << "a banner was drawn: " << testing::PrintToString(screen);
}

// Characters, not bytes, of a UTF-8 text.
size_t Width(const std::string& text) {
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// A console narrower than the PC's 80 columns would cut the box: it gets
// the page printed at the end instead, each of its rows wrapped by the
// console in two lines, and nothing of it lost.
TEST(ConsoleWindow, NarrowConsoleGetsThePage) {
    if (TmuxProgram().empty()) SKIP_OUTSIDE_CI(TmuxMissing);
    constexpr int Columns = 60;
    Host host;
    host.WriteBoth();
    TerminalSession terminal(25, Columns);
    terminal.Start(host.Dir.Root(), {WineProgram(), PanelsetExe(), "/N=1", "/U=IN", "A", "NARROW", "CONSOLE"});
    ASSERT_EQ(terminal.WaitForExit(30s), 0);
    const std::vector<std::string> lines = terminal.ScreenAndHistory();
    const auto top = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& line) { return line.rfind("╔", 0) == 0; });
    ASSERT_NE(top, lines.end()) << testing::PrintToString(lines);
    std::vector<std::string> page;
    for (auto line = top; line + 1 < lines.end() && page.size() < 24; line += 2)
        page.push_back(*line + std::string(Columns - Width(*line), ' ') + *(line + 1));
    ASSERT_EQ(page.size(), 24u) << testing::PrintToString(lines);
    EXPECT_EQ(page[0], Rule("╔", "╗"));
    EXPECT_EQ(page[4], Rule("╠", "╣"));
    EXPECT_EQ(page[23], Rule("╚", "╝"));
    for (int row = 1; row < 23; ++row) {
        if (row == 4) continue;
        EXPECT_EQ(Width(page[row]), 79u) << page[row];
        EXPECT_EQ(page[row].rfind("║", 0), 0u) << page[row];
    }
    EXPECT_TRUE(Contains(page, "User: IN A NARROW CONSOLE")) << testing::PrintToString(page);
    EXPECT_TRUE(Contains(page, Updated));
    EXPECT_EQ(DecodeNode(host.Dir.Read("NODEINFO.DAT"), 1).User, "IN A NARROW CONSOLE");
}

// The closing pause of a fatal error waits for the person at the console,
// and a key cuts it short; Ctrl-C is such a key, as at a DOS prompt, and
// the run still ends with its line and its code.
TEST(ConsoleKeys, KeyCutsTheClosingPauseShort) {
    if (TmuxProgram().empty()) SKIP_OUTSIDE_CI(TmuxMissing);
    for (const char* key : {"x", "C-c"}) {
        SCOPED_TRACE(key);
        Host host;
        MakewildPlan plan;
        plan.VersionText = "3";
        host.Dir.Write("MAKEWILD.DAT", BuildMakewild(plan));
        TerminalSession terminal(25, 80);
        terminal.Start(host.Dir.Root(), {WineProgram(), PanelsetExe(), "/N=1", "/U=NEVER"});
        ASSERT_TRUE(terminal.WaitForText("or strike any key", 20s)) << testing::PrintToString(terminal.Screen());
        EXPECT_EQ(terminal.WaitForExit(1s), -1) << "the pause did not wait";
        const auto sent = std::chrono::steady_clock::now();
        terminal.SendKeys(key);
        EXPECT_EQ(terminal.WaitForExit(10s), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 3s);  // the pause is 5 seconds
        EXPECT_TRUE(host.Dir.Exists("PANELSET.ERR"));
        EXPECT_TRUE(Contains(terminal.ScreenAndHistory(), "panelset: "))
            << testing::PrintToString(terminal.ScreenAndHistory());
    }
}

// Ctrl-C while the run waits for another program's lock, on record 0 or on
// the node's record with record 0 held, ends it at once with nothing
// written, not once the other program lets go either.
TEST(CtrlC, EndsARunThatWaitsForALockAtOnce) {
    if (TmuxProgram().empty()) SKIP_OUTSIDE_CI(TmuxMissing);
    for (const size_t held : {size_t{0}, fixtures::NodeRecordOffset(1)}) {
        SCOPED_TRACE(held == 0 ? "record 0" : "the node's record");
        Host host;
        host.WriteBoth();
        const Bytes before = host.Dir.Read("NODEINFO.DAT");
        Holder holder = HoldRecord(host, 10000, held);
        ASSERT_TRUE(host.Dir.Exists(holder.Marker)) << "the lock holder did not start";
        TerminalSession terminal(25, 80);
        terminal.Start(host.Dir.Root(), {WineProgram(), PanelsetExe(), "/N=1", "/U=NEVER"});
        // The heading shows once MAKEWILD.DAT is read; the wait for the lock follows.
        ASSERT_TRUE(terminal.WaitForText("Sample Wildcat! BBS", 20s)) << testing::PrintToString(terminal.Screen());
        std::this_thread::sleep_for(300ms);
        const auto sent = std::chrono::steady_clock::now();
        terminal.SendKeys("C-c");
        EXPECT_EQ(terminal.WaitForExit(10s), 1);
        // Had the end waited, the run would have given up on the lock (after
        // about two seconds) and logged it.
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s);
        holder.Process.Signal(SIGKILL);
        Wait(holder.Process, 5);
        EXPECT_EQ(host.Dir.Read("NODEINFO.DAT"), before);
        EXPECT_FALSE(host.Dir.Exists("PANELSET.ERR"));
    }
}

// The record update itself cannot be held up from outside (a lock that
// would hold it refuses the reads before it), so the backend's handling is
// driven by a probe that stands in for the core.
TEST(CtrlC, WaitsForTheEndOfARecordUpdate) {
    if (TmuxProgram().empty()) SKIP_OUTSIDE_CI(TmuxMissing);
    for (const std::string mode : {"inside", "outside"}) {
        SCOPED_TRACE(mode);
        ScratchDir dir;
        TerminalSession terminal(25, 80);
        terminal.Start(dir.Root(), {WineProgram(), ControlProbeExe(), mode, "DONE.FLG"});
        ASSERT_TRUE(terminal.WaitForText("ready", 20s)) << testing::PrintToString(terminal.Screen());
        terminal.SendKeys("C-c");
        EXPECT_EQ(terminal.WaitForExit(10s), 1);
        EXPECT_EQ(dir.Exists("DONE.FLG"), mode == "inside");
    }
}

}  // namespace
}  // namespace panelset::wine
