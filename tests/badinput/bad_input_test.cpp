// The real panelset binary fed inputs a careless host, a broken disk or a
// hostile caller could give it: files cut short, empty or of the wrong kind,
// an unwritable node file, oversized and binary response files, malformed
// arguments and an enormous PATH.  Each run must give a clear answer (the
// usage screen, a fatal report, "not initialised" or a sound update) and
// leave every file as it was unless the update is the legitimate one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sys/stat.h>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

namespace fs = std::filesystem;

enum class Answer { Update, Fatal, NotInitialised, Usage };

struct BadInputCase {
    const char* Name;
    std::function<void(Host&)> Setup;
    std::vector<std::string> Args;
    Answer Expected;
    std::string Shown;  // a text the page must show ("" for none)
    int Node = 1;
    std::optional<NodeChange> Change;  // the legitimate change of an update
    bool Unprivileged = false;         // run as a user that file permissions bind
};

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.Name; }

int ExitCodeOf(Answer answer) {
    switch (answer) {
    case Answer::Update: return 0;
    case Answer::Fatal: return 1;
    case Answer::Usage: return 2;
    case Answer::NotInitialised: return 3;
    }
    return -1;
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// NODEINFO.DAT cut (or grown with stray bytes) to `length`.
std::function<void(Host&)> NodeInfoOfLength(std::size_t length) {
    return [length](Host& host) {
        Bytes bytes = host.NodeInfo();
        bytes.resize(length, 0x5a);
        host.Drive.Write("WC/NODEINFO.DAT", bytes);
    };
}

std::function<void(Host&)> MakewildOfLength(std::size_t length) {
    return [length](Host& host) {
        Bytes bytes = host.Drive.Read("WC/MAKEWILD.DAT");
        bytes.resize(length);
        host.Drive.Write("WC/MAKEWILD.DAT", bytes);
    };
}

std::function<void(Host&)> ResponseFile(const std::string& bytes) {
    return [bytes](Host& host) { host.Drive.Write("WC/R.TXT", AsBytes(bytes)); };
}

// Random bytes without "/" (so no line of them is taken) and without the
// DOS end-of-file mark 26 (so all of them are read).
std::string Noise(std::size_t length, uint32_t seed) {
    std::mt19937 random(seed);
    std::string out(length, ' ');
    for (char& c : out) {
        c = static_cast<char>(random());
        if (c == '/' || c == 26) c = '\\';
    }
    return out;
}

// Lines of noise short enough for a text, the node's line among them.
std::string NoiseLinesAround(const std::string& line) {
    std::string out;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::string noise = Noise(80, seed);
        for (char& c : noise)
            if (c == '\r' || c == '\n') c = '.';
        out += noise + "\r\n";
        if (seed == 20) out += line + "\r\n";
    }
    return out;
}

// Runs from C:\EMPTY, which holds no MAKEWILD.DAT, with a PATH of `count`
// deep entries that hold nothing either and C:\WC at `wcAt` (0-based; past
// the end: not in PATH at all).  Deep entries make the DOS environment
// overflow its 32 KiB long before the host's own limit for one variable.
std::function<void(Host&)> LongPath(int count, int wcAt) {
    return [count, wcAt](Host& host) {
        host.Drive.MakeDir("EMPTY/ABCDEFGH/ABCDEFGH/ABCDEFGH");
        std::string junk = host.Drive.Path("EMPTY/ABCDEFGH/ABCDEFGH/ABCDEFGH");
        std::string path;
        for (int i = 0; i <= count; ++i) {
            if (!path.empty()) path += ':';
            path += i == wcAt ? host.Drive.Path("WC") : junk;
        }
        host.Env["PATH"] = path;
        host.WorkDir = "EMPTY";
    };
}

std::function<void(Host&)> ReadOnlyNodeInfo() {
    return [](Host& host) {
        // The unprivileged user needs to reach the files and to write the log.
        chmod(host.Drive.Root().c_str(), 0755);
        chmod(host.Drive.Path("WC").c_str(), 0777);
        chmod(host.Drive.Path("WC/MAKEWILD.DAT").c_str(), 0644);
        chmod(host.Drive.Path("WC/NODEINFO.DAT").c_str(), 0444);
    };
}

void NoSetup(Host&) {}

const std::string Locate = "Unable to locate MAKEWILD.DAT in the DOS path.";
const std::string OutOfTextSpace = "++ TRACEBACK: 14";
const std::string NotSetUp = "Node 1 must be initialized by WILDCAT before using PANELSET";
const std::size_t Record = fixtures::nodeinfo::RecordSize;

const BadInputCase Cases[] = {
    // MAKEWILD.DAT
    {"MakewildEmpty", MakewildOfLength(0), {"/N=1", "/U=NEVER"}, Answer::Fatal, "Unsupported MAKEWILD version: "},
    {"MakewildCutBeforeTheNodeInfoDirectory",
     MakewildOfLength(200),
     {"/N=1", "/U=NEVER"},
     Answer::Fatal,
     "ECode error: 258, Element: 0"},
    {"MakewildOfRandomBytes",
     [](Host& h) { h.Drive.Write("WC/MAKEWILD.DAT", AsBytes(Noise(1280, 7))); },
     {"/N=1", "/U=NEVER"},
     Answer::Fatal,
     "Unsupported MAKEWILD version: "},
    // NODEINFO.DAT
    {"NodeInfoEmpty", NodeInfoOfLength(0), {"/N=1", "/U=NEVER"}, Answer::NotInitialised, NotSetUp},
    {"NodeInfoOfOneByte", NodeInfoOfLength(1), {"/N=1", "/U=NEVER"}, Answer::NotInitialised, NotSetUp},
    {"NodeInfoWithoutAWholeRecord0",
     NodeInfoOfLength(Record - 1),
     {"/N=1", "/U=NEVER"},
     Answer::NotInitialised,
     NotSetUp},
    {"NodeInfoWithStrayBytesAfterTheLastRecord",
     NodeInfoOfLength(5 * Record + 100),
     {"/N=3", "/U=KEPT", "/Q"},
     Answer::Update,
     "",
     3,
     NodeChange{{}, {}, 0, "KEPT", {}, {}}},
    {"NodeInfoIsADirectory",
     [](Host& h) {
         fs::remove(h.Drive.Path("WC/NODEINFO.DAT"));
         h.Drive.MakeDir("WC/NODEINFO.DAT/INSIDE");
     },
     {"/N=1", "/U=NEVER"},
     Answer::Fatal,
     "ECode error: 261, Element: 0"},
    {"NodeInfoReadOnly",
     ReadOnlyNodeInfo(),
     {"/N=1", "/U=NEVER"},
     Answer::Fatal,
     "ECode error: 261, Element: 0",
     1,
     {},
     true},
    // response files
    {"ResponseLineOfOneMebibyte",
     ResponseFile("/N=1 /U=" + std::string(1 << 20, 'X') + "\r\n"),
     {"@R.TXT"},
     Answer::Fatal,
     OutOfTextSpace},
    {"ResponseLineOfOneMebibyteWithoutLineEnd",
     ResponseFile("/N=1 /U=" + std::string(1 << 20, 'X')),
     {"@R.TXT"},
     Answer::Fatal,
     OutOfTextSpace},
    {"ResponseFileWithNulBytes",
     ResponseFile(std::string("\0\0/N=9\0\r\n/N=1 /U=Ann\0Lee /Q\r\n\0", 30)),
     {"@R.TXT"},
     Answer::Update,
     "",
     1,
     NodeChange{true, {}, {}, std::string("Ann\0Lee", 7), {}, {}}},
    // Noise holds no "/", so no line carries the node switch: all are skipped.
    {"ResponseFileOfBinaryNoise", ResponseFile(Noise(65536, 11)), {"@R.TXT"}, Answer::Usage, "PANELSET Calling Syntax:"},
    {"ResponseLineOfOneMebibyteWithoutTheNodeSwitch",
     ResponseFile("REM " + std::string(1 << 20, 'X') + "\r\n/N=1 /U=after /Q\r\n" + std::string(1 << 20, 'Y')),
     {"@R.TXT"},
     Answer::Update,
     "",
     1,
     NodeChange{true, {}, {}, "after", {}, {}}},
    {"ResponseFileOfNoiseLinesAroundTheNodeLine",
     ResponseFile(NoiseLinesAround("/n=1 /u=found /q")),
     {"@R.TXT"},
     Answer::Update,
     "",
     1,
     NodeChange{true, {}, {}, "found", {}, {}}},
    {"ResponseFileEndsAtTheEndOfFileMark",
     ResponseFile("/N=1 /U=FIRST /Q\r\n\x1a/N=2 /U=AFTER /Q\r\n"),
     {"@R.TXT"},
     Answer::Update,
     "",
     1,
     NodeChange{true, {}, {}, "FIRST", {}, {}}},
    // arguments
    {"InvalidUtf8InATextValue",
     NoSetup,
     {"/N=1", "/U=\xff\xc3(\xed\xa0\x80", "/Q"},
     Answer::Update,
     "",
     1,
     NodeChange{true,
                {},
                {},
                "??"
                "(???",
                {},
                {}}},
    {"InvalidUtf8InTheNodeNumber", NoSetup, {"/N=\xc0\xaf", "/Q"}, Answer::Usage, "PANELSET Calling Syntax:"},
    {"ArgumentOf70000Bytes", NoSetup, {"/N=1", "/U=" + std::string(70000, 'Y')}, Answer::Fatal, OutOfTextSpace},
    {"CarriageReturnEndsTheTail",
     NoSetup,
     {"/N=1", "/U=BOB\r/D", "/Q"},
     Answer::Update,
     "",
     1,
     NodeChange{true, {}, {}, "BOB", {}, {}}},
    // PATH
    {"PathOfThousandsOfEntriesFoundEarly",
     LongPath(2000, 1),
     {"/N=1", "/U=FAR", "/Q"},
     Answer::Update,
     "",
     1,
     NodeChange{true, {}, {}, "FAR", {}, {}}},
    {"PathOfThousandsOfEntriesFoundPastTheEnvironment",
     LongPath(2000, 2000),
     {"/N=1", "/U=NEVER"},
     Answer::Fatal,
     Locate},
    {"PathOfThousandsOfEntriesWithoutIt", LongPath(2000, -1), {"/N=1", "/U=NEVER"}, Answer::Fatal, Locate},
};

std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) names.insert(entry.path().string());
    return names;
}

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, GetsAClearAnswerAndChangesOnlyWhatItMay) {
    const BadInputCase& c = GetParam();
    Host host;
    c.Setup(host);
    Bytes nodeInfoBefore = host.NodeInfo();
    Bytes makewildBefore = host.Drive.Read("WC/MAKEWILD.DAT");
    std::set<std::string> filesBefore = Listing(host.Drive.Root());

    RunOptions options;
    options.WorkDir = host.Drive.Path(host.WorkDir);
    options.Env = host.Env;
    // In a sanitizer build a report must stop the child loudly, never pass
    // for one of its own exit codes.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) options.Env[name] = value;
    if (c.Unprivileged && geteuid() == 0) {
        std::string setpriv = FindTool("setpriv");
        if (setpriv.empty())
            SKIP_OUTSIDE_CI("setpriv (Debian package util-linux) is needed to run without root's rights");
        options.Prefix = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    RunResult run = RunProgram(c.Args, options);

    ASSERT_FALSE(run.TimedOut) << run.Stdout;
    EXPECT_EQ(run.ExitCode, ExitCodeOf(c.Expected)) << run.Stdout << run.Stderr;
    if (!c.Shown.empty()) {
        // A failed run shows its page on standard error.
        EXPECT_NE((run.ExitCode == 0 ? run.Stdout : run.Stderr).find(c.Shown), std::string::npos)
            << run.Stdout << run.Stderr;
    }
    EXPECT_EQ(host.Drive.Read("WC/MAKEWILD.DAT"), makewildBefore);
    Bytes expectedNodeInfo = c.Change ? WithChange(nodeInfoBefore, c.Node, *c.Change) : nodeInfoBefore;
    Bytes nodeInfoAfter = host.NodeInfo();
    EXPECT_EQ(nodeInfoAfter.size(), expectedNodeInfo.size());
    EXPECT_EQ(fixtures::DifferingOffsets(expectedNodeInfo, nodeInfoAfter), std::vector<std::size_t>{})
        << "NODEINFO.DAT offsets that differ from what the run may leave";

    // The error log is the only file a run may add, and only a fatal one.
    std::set<std::string> added;
    for (const std::string& name : Listing(host.Drive.Root()))
        if (!filesBefore.count(name)) added.insert(name);
    std::set<std::string> allowed;
    if (c.Expected == Answer::Fatal) allowed.insert(host.Drive.Path(host.WorkDir + "/PANELSET.ERR"));
    EXPECT_EQ(added, allowed);
    if (c.Expected == Answer::Fatal) {
        EXPECT_NE(host.ErrorLog().find("Error occurred at: "), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<BadInputCase>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace panelset::blackbox
