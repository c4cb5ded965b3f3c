// What the program reads and writes, watched from outside with strace: only
// the first 1280 bytes of MAKEWILD.DAT, record 0 and the node's record of
// NODEINFO.DAT, and in place writes of just the records that change.
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

struct Span {
    uint64_t Offset, Length;
    bool operator==(const Span&) const = default;
};

void PrintTo(const Span& s, std::ostream* os) { *os << "[" << s.Offset << "+" << s.Length << "]"; }

struct FileTraffic {
    std::vector<Span> Reads, Writes;     // in call order, as transferred
    std::vector<std::string> OpenFlags;  // e.g. "O_RDWR", one entry per successful open
};

// Follows each descriptor's position through the traced calls, so that
// plain read/write and positioned pread/pwrite both give file offsets.
std::map<std::string, FileTraffic> ParseTrace(const std::string& trace) {
    static const std::regex opened(R"(^\d+\s+open(?:at)?\(.*"[^"]*", ([A-Z_|]+)(?:, \w+)?\) = (\d+)<([^>]*)>$)");
    static const std::regex call(R"(^\d+\s+(\w+)\((\d+)<([^>]*)>(.*)\) = (-?\d+)(?:<.*>)?$)");
    std::map<std::string, FileTraffic> traffic;
    std::map<int, uint64_t> position;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, opened)) {
            position[std::stoi(m[2])] = 0;
            traffic[m[3]].OpenFlags.push_back(m[1]);
            continue;
        }
        if (!std::regex_match(line, m, call)) continue;
        std::string name = m[1], path = m[3], rest = m[4];
        int fd = std::stoi(m[2]);
        long long result = std::stoll(m[5]);
        if (result < 0) continue;
        uint64_t done = static_cast<uint64_t>(result);
        if (name == "lseek") {
            position[fd] = done;
        } else if (name == "read" || name == "write" || name == "readv" || name == "writev") {
            auto& list = name[0] == 'r' ? traffic[path].Reads : traffic[path].Writes;
            if (done > 0) list.push_back({position[fd], done});
            position[fd] += done;
        } else if (name == "pread64" || name == "pwrite64" || name == "preadv" || name == "pwritev") {
            uint64_t offset = std::stoull(rest.substr(rest.rfind(", ") + 2));
            auto& list = name[1] == 'r' ? traffic[path].Reads : traffic[path].Writes;
            if (done > 0) list.push_back({offset, done});
        }
    }
    return traffic;
}

// Joins contiguous spans, so that a backend may split a transfer freely.
std::vector<Span> Merged(const std::vector<Span>& spans) {
    std::vector<Span> merged;
    for (const Span& s : spans) {
        if (!merged.empty() && merged.back().Offset + merged.back().Length == s.Offset)
            merged.back().Length += s.Length;
        else merged.push_back(s);
    }
    return merged;
}

// The node's byte of the active-node map in record 0, and bytes of its record.
Span MapByte(int node) { return {6u + static_cast<uint64_t>(node / 8), 1}; }
Span InRecord(int node, uint64_t first, uint64_t length) {
    return {241u * static_cast<uint64_t>(node + 1) + first, length};
}

struct IoCase {
    const char* Name;
    int Node;
    bool StartsActive;
    std::vector<std::string> Args;
    // Only the bytes the run changes, record 0's first: here the user
    // text's length byte and its six letters.
    std::vector<Span> Writes;
};

void PrintTo(const IoCase& c, std::ostream* os) { *os << c.Name; }

const IoCase IoCases[] = {
    {"ActiveNodeQuiet", 200, true, {"/N=200", "/U=TRACED", "/Q"}, {InRecord(200, 14, 7)}},
    {"InactiveNodeQuiet", 200, false, {"/N=200", "/U=TRACED", "/Q"}, {InRecord(200, 14, 7), MapByte(200)}},
    {"ActiveNodeShown", 17, true, {"/N=17", "/U=TRACED"}, {InRecord(17, 14, 7)}},
    {"InactiveNodeShown", 17, false, {"/N=17", "/U=TRACED"}, {InRecord(17, 14, 7), MapByte(17)}},
    // The node's fields are empty already: only its bit changes.
    {"DeactivateActiveNode", 200, true, {"/N=200", "/D", "/Q"}, {MapByte(200)}},
    {"DeactivateInactiveNodeWritesNothing", 200, false, {"/N=200", "/D", "/Q"}, {}},
};

class TracedRun : public ::testing::TestWithParam<IoCase> {};

TEST_P(TracedRun, TouchesOnlyTheRecordsItNeeds) {
    const IoCase& c = GetParam();
    std::string strace = FindTool("strace");
    if (strace.empty()) SKIP_OUTSIDE_CI("strace (Debian package strace) is not installed");
    if (const support::ToolTrial trial = support::TryStrace(strace); !trial.Works)
        SKIP_OUTSIDE_CI("strace cannot trace here: " << trial.Words);
    MakewildPlan config;
    config.Length = 100000;
    NodeInfoPlan nodes;
    nodes.Nodes.resize(251);
    nodes.Nodes[static_cast<std::size_t>(c.Node)].Active = c.StartsActive;
    Host host(config, nodes);
    ScratchDir traceDir;
    std::string tracePath = traceDir.Path("trace");
    RunOptions options{host.Drive.Path("WC"),
                       host.Env,
                       {strace, "-f", "-qq", "-y", "-s", "0", "-o", tracePath, "-e",
                        "trace=open,openat,read,write,pread64,pwrite64,readv,writev,preadv,pwritev,lseek"},
                       60};
    RunResult run = RunProgram(c.Args, options);

    ASSERT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    std::string trace = traceDir.ReadText("trace");
    ASSERT_TRUE(trace.find("openat") != std::string::npos || trace.find("open(") != std::string::npos)
        << "the program opened nothing that strace saw: " << run.Stderr << trace;
    auto traffic = ParseTrace(trace);
    std::string makewild = std::filesystem::canonical(host.Drive.Path("WC/MAKEWILD.DAT")).string();
    std::string nodeinfo = std::filesystem::canonical(host.Drive.Path("WC/NODEINFO.DAT")).string();
    uint64_t record = 241u * static_cast<uint64_t>(c.Node + 1);

    EXPECT_EQ(Merged(traffic[makewild].Reads), (std::vector<Span>{{0, 1280}})) << trace;
    EXPECT_TRUE(traffic[makewild].Writes.empty());
    // The host's files are opened as they are: MAKEWILD.DAT for reading only,
    // NODEINFO.DAT for reading and writing, never created or cut short.
    ASSERT_EQ(traffic[makewild].OpenFlags.size(), 1u) << trace;
    EXPECT_EQ(traffic[makewild].OpenFlags[0].find("O_RDONLY"), 0u) << traffic[makewild].OpenFlags[0];
    ASSERT_EQ(traffic[nodeinfo].OpenFlags.size(), 1u) << trace;
    EXPECT_EQ(traffic[nodeinfo].OpenFlags[0].find("O_RDWR"), 0u) << traffic[nodeinfo].OpenFlags[0];
    for (const char* flag : {"O_CREAT", "O_TRUNC", "O_WRONLY"})
        EXPECT_EQ(traffic[nodeinfo].OpenFlags[0].find(flag), std::string::npos) << traffic[nodeinfo].OpenFlags[0];
    // The records may be read again just before the write; nothing else is read.
    const std::vector<Span>& reads = traffic[nodeinfo].Reads;
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(reads[0], (Span{0, 241}));
    EXPECT_EQ(reads[1], (Span{record, 241}));
    for (const Span& read : reads)
        EXPECT_TRUE(read == (Span{0, 241}) || read == (Span{record, 241})) << read.Offset << "+" << read.Length;
    EXPECT_EQ(traffic[nodeinfo].Writes, c.Writes)
        << "a node put on the display gets its bit last, and only the bytes that change are written";
    std::string root = std::filesystem::canonical(host.Drive.Root()).string() + "/";
    for (const auto& [path, io] : traffic) {
        if (path == nodeinfo || path.rfind(root, 0) != 0) continue;
        EXPECT_TRUE(io.Writes.empty()) << "unexpected write to " << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TracedRun, ::testing::ValuesIn(IoCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The descriptors a traced run still held at its exit: each file opened
// and not closed again, by the path it was opened at.
std::vector<std::string> LeftOpen(const std::string& trace) {
    static const std::regex opened(R"re(^\d+\s+open(?:at)?\((?:AT_FDCWD, )?"([^"]*)".*\)\s+= (\d+)$)re");
    static const std::regex closed(R"(^\d+\s+close\((\d+)\)\s+= 0$)");
    std::map<int, std::string> open;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, opened)) open[std::stoi(m[2])] = m[1];
        else if (std::regex_match(line, m, closed)) open.erase(std::stoi(m[1]));
    }
    std::vector<std::string> left;
    for (const auto& [descriptor, path] : open) left.push_back(path);
    return left;
}

// Every file a run opens it closes before the exit, whichever way the run
// goes: the exit's own closing would hide a close that only said it closed.
TEST(Descriptors, EveryFileARunOpensIsClosedBeforeTheExit) {
    std::string strace = FindTool("strace");
    if (strace.empty()) SKIP_OUTSIDE_CI("strace (Debian package strace) is not installed");
    if (const support::ToolTrial trial = support::TryStrace(strace); !trial.Works)
        SKIP_OUTSIDE_CI("strace cannot trace here: " << trial.Words);
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        bool WithoutNodeInfo;
        int ExitCode;
    };
    const Case cases[] = {
        {"quiet update", {"/N=1", "/U=TRACED", "/Q"}, false, 0},
        {"node list", {"/L"}, false, 0},
        {"JSON list", {"--list", "--json"}, false, 0},
        {"failed update and its log entry", {"/N=1", "/U=TRACED", "/Q"}, true, 1},
    };
    for (const Case& c : cases) {
        Host host;
        if (c.WithoutNodeInfo) std::remove(host.Drive.Path("WC/NODEINFO.DAT").c_str());
        ScratchDir traceDir;
        const std::string tracePath = traceDir.Path("trace");
        RunOptions options{host.Drive.Path("WC"),
                           host.Env,
                           {strace, "-f", "-qq", "-s", "4096", "-o", tracePath, "-e", "trace=open,openat,close"},
                           60};
        RunResult run = RunProgram(c.Args, options);
        ASSERT_EQ(run.ExitCode, c.ExitCode) << c.Name << "\n" << run.Stdout << run.Stderr;
        const std::string trace = traceDir.ReadText("trace");
        EXPECT_NE(trace.find("MAKEWILD.DAT"), std::string::npos) << c.Name << "\n" << trace;
        if (c.WithoutNodeInfo) EXPECT_TRUE(host.HasErrorLog()) << c.Name;
        EXPECT_EQ(LeftOpen(trace), std::vector<std::string>{}) << c.Name << "\n" << trace;
    }
}

// The system calls of a whole run, start-up included, as strace counts them.
int CountedCalls(const std::string& strace, const Host& host, const std::vector<std::string>& args) {
    ScratchDir traceDir;
    const std::string tracePath = traceDir.Path("counts");
    RunOptions options;
    options.WorkDir = host.Drive.Path("WC");
    options.Env = host.Env;
    options.Prefix = {strace, "-f", "-c", "-o", tracePath};
    options.TimeoutSeconds = 60;
    RunResult run = RunProgram(args, options);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    static const std::regex total(R"(\n\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?total)");
    std::smatch m;
    const std::string counts = traceDir.ReadText("counts");
    if (!std::regex_search(counts, m, total)) return -1;
    return std::stoi(m[1]);
}

// A quiet update costs about what the bare file calls cost: no libraries
// loaded at start, each name looked up once, no time zone read, and the
// same for the last node as for the first.  Here it makes 34 calls that
// strace counts (it leaves out the exit): 10 of the static C library's
// start-up from execve on; 1 look at descriptors 0 to 2 (one poll, so that
// no file of the run takes a closed standard stream's number); 4 for
// MAKEWILD.DAT (found, opened, read, closed); 1 each for the current
// directory and for what standard output is; 17 for NODEINFO.DAT (the open
// and its status, the first reading of both records, two locks, the size,
// both records read again, the signals held at the first write, two
// writes, the name checked, the signals let go, two unlocks and the
// close).  The limit leaves room for 3 more, so that a C library or a
// kernel that adds a call or two at start-up does not fail it, while a
// call per node or a name looked up twice still does.
TEST(CallCount, AQuietUpdateMakesFewSystemCallsForAnyNode) {
#ifdef PANELSET_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers' runtimes make calls of their own";
#endif
    std::string strace = FindTool("strace");
    if (strace.empty()) SKIP_OUTSIDE_CI("strace (Debian package strace) is not installed");
    if (const support::ToolTrial trial = support::TryStrace(strace); !trial.Works)
        SKIP_OUTSIDE_CI("strace cannot trace here: " << trial.Words);
    NodeInfoPlan nodes;
    nodes.Nodes.resize(251);
    Host host(MakewildPlan{}, nodes);
    const int first = CountedCalls(strace, host, {"/N=0", "/B=14400", "/Q"});
    const int last = CountedCalls(strace, host, {"/N=250", "/B=14400", "/Q"});
    EXPECT_GT(first, 0) << "strace gave no count";
    EXPECT_LE(last, 37);
    EXPECT_EQ(last, first);
}

}  // namespace
}  // namespace panelset::blackbox

namespace panelset::blackbox {
namespace {

// Started with standard input, output or error closed, the run keeps its
// files off those numbers: the page and the failure line go nowhere, never
// into NODEINFO.DAT, and the update is what it always is.
TEST(ClosedStandardDescriptors, NeverTakenByTheFilesOfTheRun) {
    struct Case {
        const char* Closing;
        std::vector<std::string> Args;
        int ExitCode;
        bool Updated;
    };
    const Case cases[] = {
        {"<&- >&- 2>&-", {"/N=1", "/U=CLOSED"}, 0, true},
        {">&- 2>&-", {"/N=1", "/U=CLOSED"}, 0, true},
        {"<&- >&- 2>&-", {"/N=12"}, 3, false},
        {"<&- 2>&-", {"/N=12"}, 3, false},
        {"<&- >&- 2>&-", {"/L"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Closing) + " " + c.Args[0]);
        Host host;
        const Bytes before = host.NodeInfo();
        RunOptions options{
            host.Drive.Path("WC"), host.Env, {"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + c.Closing}};
        const RunResult run = RunProgram(c.Args, options);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_EQ(host.NodeInfo(), c.Updated ? WithChange(before, 1, {.Active = true, .User = "CLOSED"}) : before);
        EXPECT_EQ(host.Drive.Read("WC/MAKEWILD.DAT"), fixtures::BuildMakewild(MakewildPlan{}));
    }
}

}  // namespace
}  // namespace panelset::blackbox
