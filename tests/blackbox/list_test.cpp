// The node list, PANELSET /L: plain text on standard output, one line per
// whole node record, and NODEINFO.DAT left exactly as it was.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/blackbox/host.h"
#include "tests/support/node_listing.h"

namespace panelset::blackbox {
namespace {

using namespace std::chrono_literals;

using support::NodeListing;

// The lines of the standard nodes (tests/blackbox/host.cpp).
const std::vector<std::string> StandardLines = {
    "*  0 38400 ALICE BAKE                OLD TOWN 1             In a Door",
    "   1  2400 BOB                       RIVERSIDE              Waiting for Calls",
    "*  2 LOCAL CAROL                     HILLTOP                Entering a Message",
    "*  3  9600 DAVE                                             Logging on",
};

std::vector<std::string> FirstLines(const std::vector<std::string>& lines, int count) {
    return {lines.begin(), lines.begin() + count};
}

// Every column at its full width, every kind of activity, and bytes that
// must not reach the terminal as they stand.
NodeInfoPlan AssortedNodes() {
    NodeInfoPlan plan;
    plan.Nodes = {
        {true, 3, 6, "ABCDEFGHIJKLMNOPQRSTUVWXY", -1, "0123456789012345678901234", -1, 65535},
        {false, 0, 5, "", -1, "", -1, 0},
        {true, 3, 0, "ONLINE, NO STATUS", -1, "", -1, 300},
        {true, 3, 7, "STATUS BEYOND NAMES", -1, "", -1, 1200},
        {false, 9, 0, "A\x1b[2JB", -1, "X\x7fY\x81", -1, 14400},
        {true, 6, 2, "FAX", -1, "", -1, 57600},
        {false, 4, 0, "LENGTH BYTE ABOVE 25 SHOW", 40, "", -1, 1},
        {true, 5, 0, "", -1, "", -1, 0},
    };
    return plan;
}

NodeInfoPlan WithNodes(int count) {
    NodeInfoPlan plan;
    plan.Nodes.resize(static_cast<std::size_t>(count));
    return plan;
}

NodeInfoPlan StandardCutTo(std::size_t length) {
    NodeInfoPlan plan = StandardNodes();
    plan.Length = length;
    return plan;
}

// The file's bytes and time stamp, which a list must not change.
struct FileImage {
    Bytes Content;
    std::filesystem::file_time_type Stamp;
    bool operator==(const FileImage&) const = default;
};

FileImage ImageOf(const Host& host) {
    return {host.NodeInfo(), std::filesystem::last_write_time(host.Drive.Path("WC/NODEINFO.DAT"))};
}

// An old time stamp, so that any write during the run would show.
void BackDate(const Host& host) {
    std::filesystem::last_write_time(host.Drive.Path("WC/NODEINFO.DAT"),
                                     std::filesystem::file_time_type::clock::now() - 24h);
}

struct ListCase {
    const char* Name;
    NodeInfoPlan Nodes;
    std::vector<std::string> Args;
    std::vector<std::string> NodeLines;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.Name; }

const ListCase ListCases[] = {
    {"StandardNodes", StandardNodes(), {"/L"}, StandardLines},
    {"LowerCaseSwitch", StandardNodes(), {"/l"}, StandardLines},
    {"OtherSwitchesIgnored", StandardNodes(), {"/LIST", "/Q", "/D", "/B=300", "/U=X", "/O=9"}, StandardLines},
    {"FileEndsInsideRecord", StandardCutTo(241 * 3 + 120), {"/L"}, FirstLines(StandardLines, 2)},
    {"FileEndsWithRecord", StandardCutTo(241 * 3), {"/L"}, FirstLines(StandardLines, 2)},
    {"NoWholeRecord0", StandardCutTo(240), {"/L"}, {}},
    {"EmptyFile", StandardCutTo(0), {"/L"}, {}},
    {"OnlyRecord0", StandardCutTo(241), {"/L"}, {}},
};

class ListRun : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListRun, PrintsTheTableAndLeavesTheFile) {
    const ListCase& c = GetParam();
    Host host(MakewildPlan{}, c.Nodes);
    BackDate(host);
    FileImage before = ImageOf(host);

    RunResult run = host.Run(c.Args);

    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stdout, NodeListing("Sample Wildcat! BBS", c.NodeLines));
    EXPECT_EQ(run.Stderr, "");
    EXPECT_TRUE(ImageOf(host) == before) << "NODEINFO.DAT changed";
    EXPECT_FALSE(host.HasErrorLog());
}

INSTANTIATE_TEST_SUITE_P(Cases, ListRun, ::testing::ValuesIn(ListCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(List, ColumnsAtFullWidthAndEveryActivity) {
    Host host(MakewildPlan{}, AssortedNodes());
    RunResult run = host.Run({"/L"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    const std::vector<std::string> lines = {
        "*  0 65535 ABCDEFGHIJKLMNOPQRSTUVWXY 0123456789012345678901 In Door Chat",
        "   1 LOCAL                                                  Node is Down",
        "*  2   300 ONLINE, NO STATUS                                Online",
        "*  3  1200 STATUS BEYOND NAMES                              Online",
        "   4 14400 A?[2JB                    X?Y\u00fc                   Unknown",
        "*  5 57600 FAX                                              Receiving a Fax",
        "   6     1 LENGTH BYTE ABOVE 25 SHOW                        Event Running",
        "*  7 LOCAL                                                  Repair Mode",
    };
    EXPECT_EQ(run.Stdout, NodeListing("Sample Wildcat! BBS", lines));
    std::istringstream text(run.Stdout);
    for (std::string line; std::getline(text, line);) {
        std::size_t columns = 0;
        for (char c : line) columns += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
        EXPECT_LE(columns, 79u) << line;
        EXPECT_EQ(line.find_last_not_of(' ') + 1, line.size()) << "trailing blank in: " << line;
    }
}

TEST(List, HeadingIsTheHostsOwnAndEveryNodeUpTo250) {
    MakewildPlan config;
    config.HeadingText = "  The \x84 Board \x1b[2J  ";
    Host host(config, WithNodes(260));
    RunResult run = host.Run({"/L"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    std::vector<std::string> nodeLines;
    for (int node = 0; node <= 250; ++node)
        nodeLines.push_back(
            support::NodeListLine(fixtures::NodeActive(host.NodeInfo(), node), node, "LOCAL", "", "", "Node is Down"));
    EXPECT_EQ(run.Stdout, NodeListing("  The \u00e4 Board ?[2J", nodeLines));
}

// "/N=" always means an update, and a response file never asks for a list.
struct SelectionCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string ResponseFile;  // written to WC/RESP.TXT when not empty
    int ExitCode;
    bool Updates;  // node 1 (inactive) becomes active
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.Name; }

const SelectionCase SelectionCases[] = {
    {"NodeSwitchMakesAnUpdate", {"/L", "/N=1", "/Q"}, "", 0, true},
    {"NodeSwitchFirstMakesAnUpdate", {"/N=1", "/L", "/Q"}, "", 0, true},
    {"ResponseFileLineWithListSwitch", {"@RESP.TXT"}, "/L\r\n", 2, false},
    {"ResponseFileUpdateWithListSwitch", {"@RESP.TXT"}, "/L\r\n/N=1 /L /Q\r\n", 0, true},
    {"MissingResponseFileWithListSwitch", {"@NOSUCH.TXT", "/L"}, "", 2, false},
};

class ListSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(ListSelection, OnlyTheCommandLineWithoutANodeListsTheNodes) {
    const SelectionCase& c = GetParam();
    Host host;
    if (!c.ResponseFile.empty()) host.Drive.WriteText("WC/RESP.TXT", c.ResponseFile);
    Bytes before = host.NodeInfo();
    RunResult run = host.Run(c.Args);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Stdout;
    EXPECT_EQ(run.Stdout.find("Node Baud"), std::string::npos) << run.Stdout;
    EXPECT_EQ(host.NodeInfo(), c.Updates ? WithChange(before, 1, {true, {}, 0, {}, {}, {}}) : before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListSelection, ::testing::ValuesIn(SelectionCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A list that cannot be delivered is a failure: the fatal path, its log
// entry and exit code 1, with the page on standard error, not in the list.
struct DeliveryCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string StdoutPath;
    bool ClosedPipe;
    int ECode;
    std::string Words;  // the line on standard error, the last thing written
};

void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.Name; }

const std::string DiskFullWords = "cannot write the node list to standard output: disk full";
const std::string ReaderGoneWords = "cannot write the node list to standard output: the reader closed the pipe";

const DeliveryCase DeliveryCases[] = {
    {"DiskFull", {"/L"}, "/dev/full", false, 256 + 39, DiskFullWords},
    {"ReaderGone", {"/L"}, "", true, 256 + 109, ReaderGoneWords},
    {"JsonDiskFull", {"/L", "/J"}, "/dev/full", false, 256 + 39, DiskFullWords},
    {"JsonReaderGone", {"/L", "/J"}, "", true, 256 + 109, ReaderGoneWords},
};

class ListDelivery : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(ListDelivery, FailedWriteEndsThroughTheFatalPath) {
    const DeliveryCase& c = GetParam();
    Host host;
    BackDate(host);
    FileImage before = ImageOf(host);
    RunOptions options{host.Drive.Path("WC"), host.Env, {}, 30, c.StdoutPath, c.ClosedPipe};
    RunResult run = RunProgram(c.Args, options);
    std::string ecode = std::to_string(c.ECode);
    EXPECT_EQ(run.ExitCode, 1) << "killed or ended otherwise; stderr: " << run.Stderr;
    EXPECT_NE(run.Stderr.find("ECode error: " + ecode + ", Element: 0"), std::string::npos) << run.Stderr;
    EXPECT_NE(host.ErrorLog().find(" ++ ECode:  " + ecode + "\r\n"), std::string::npos) << host.ErrorLog();
    const std::string words = "\npanelset: " + c.Words + "\n";
    ASSERT_GE(run.Stderr.size(), words.size()) << run.Stderr;
    EXPECT_EQ(run.Stderr.substr(run.Stderr.size() - words.size()), words) << run.Stderr;
    EXPECT_TRUE(ImageOf(host) == before);
}

// The list and the failure line in the locale's character set, byte for
// byte, as the screen is written: ü ¢ ╛ ╝ ═ α in a user text and in the
// name of the folder searched.  In UTF-8 the box characters hold bytes
// 0x9B, 0x9D and 0x90, which a terminal of an 8-bit set would obey as
// control codes: outside UTF-8 no byte from 128 to 159 is written.
TEST(List, LinesAndFailureLineInTheLocalesCharacterSet) {
    const std::string user = "\x81\x9B\xBE\xBC\xCD\xE0";
    struct Locale {
        const char* Name;
        std::map<std::string, std::string> Variables;
        std::string Shown;   // the user text as written
        std::string Folder;  // the host's folder Wü╛ as written
    };
    const std::string utf8 = "\xC3\xBC\xC2\xA2\xE2\x95\x9B\xE2\x95\x9D\xE2\x95\x90\xCE\xB1";
    const std::string folder = "W\xC3\xBC\xE2\x95\x9B";
    const Locale locales[] = {
        {"UTF-8 from LANG", {{"LANG", "C.UTF-8"}}, utf8, folder},
        {"UTF-8 from LC_ALL over LANG", {{"LC_ALL", "en_US.utf8"}, {"LANG", "C"}}, utf8, folder},
        {"Latin-1 from LC_CTYPE over LANG",
         {{"LC_CTYPE", "en_US.ISO-8859-1"}, {"LANG", "C.UTF-8"}},
         "\xFC\xA2++=?",
         "W\xFC?"},
        {"ASCII from LC_ALL over LC_CTYPE", {{"LC_ALL", "C"}, {"LC_CTYPE", "C.UTF-8"}}, "??++=?", "W??"},
        {"ASCII without a locale", {}, "??++=?", "W??"},
    };
    NodeInfoPlan nodes;
    nodes.Nodes = {{true, 1, 0, user, -1, "", -1, 2400}};
    for (const Locale& locale : locales) {
        SCOPED_TRACE(locale.Name);
        Host host(MakewildPlan{}, nodes);
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) host.Env.erase(name);
        for (const auto& [name, value] : locale.Variables) host.Env[name] = value;
        const RunResult list = host.Run({"/L"});
        EXPECT_EQ(list.ExitCode, 0) << list.Stderr;
        const std::string line = "*  0  2400 " + locale.Shown + std::string(19, ' ') + " " + std::string(22, ' ') +
                                 " Waiting for Calls\n";
        EXPECT_NE(list.Stdout.find(line), std::string::npos) << list.Stdout;

        host.Drive.MakeDir(folder);
        host.WorkDir = folder;
        const RunResult lost = host.Run({"/N=0", "/Q"});
        EXPECT_EQ(lost.ExitCode, 1);
        EXPECT_EQ(lost.FailureLine.rfind("panelset: cannot find MAKEWILD.DAT; searched /", 0), 0u) << lost.Stderr;
        EXPECT_NE(lost.FailureLine.find("/" + locale.Folder + "\n"), std::string::npos) << lost.Stderr;
        if (locale.Shown == utf8) continue;
        for (const std::string* written : {&list.Stdout, &lost.Stdout, &lost.Stderr})
            for (char byte : *written) {
                const auto value = static_cast<unsigned char>(byte);
                ASSERT_FALSE(value >= 0x80 && value <= 0x9F) << int(value);
            }
    }
}

// A writer that changes nodes the way an update does: record 0's display
// bit and the node's record, together, under the locks of both records.
// Each node is either on the display and waiting for calls at 2400 baud
// for "ON", or off it and down, local, with no user.
class UpdatingWriter {
public:
    UpdatingWriter(const std::string& path, int nodes)
        : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)),
          nodes_(nodes),
          on_(fixtures::BuildNodeInfo(States(nodes, true))),
          off_(fixtures::BuildNodeInfo(States(nodes, false))) {}
    ~UpdatingWriter() {
        Stop();
        if (fd_ >= 0) close(fd_);
    }
    static NodeInfoPlan States(int nodes, bool on) {
        NodeInfoPlan plan;
        for (int n = 0; n < nodes; ++n)
            plan.Nodes.push_back(on ? NodePlan{true, 1, 0, "ON", -1, "", -1, 2400} : NodePlan{});
        return plan;
    }
    void Start() {
        thread_ = std::thread([this] {
            for (unsigned turn = 0; !stop_; ++turn) {
                WriteNode(static_cast<int>(turn % nodes_), (turn / nodes_ + turn) % 2 == 0);
                std::this_thread::sleep_for(200us);
            }
        });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    unsigned Writes() const { return writes_; }

private:
    bool Lock(std::size_t offset, short type) {
        struct flock range {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        range.l_start = static_cast<off_t>(offset);
        range.l_len = 241;
        return fcntl(fd_, F_OFD_SETLKW, &range) == 0;
    }
    void WriteNode(int node, bool on) {
        const std::size_t record = fixtures::NodeRecordOffset(node), map = fixtures::MapByteOffset(node);
        if (!Lock(0, F_WRLCK) || !Lock(record, F_WRLCK)) return;
        unsigned char byte = 0;
        if (pread(fd_, &byte, 1, static_cast<off_t>(map)) == 1) {
            byte = static_cast<unsigned char>(on ? byte | fixtures::MapMask(node) : byte & ~fixtures::MapMask(node));
            const Bytes& image = on ? on_ : off_;
            bool written = pwrite(fd_, &byte, 1, static_cast<off_t>(map)) == 1;
            std::this_thread::sleep_for(100us);  // between the two writes, as an update's are
            written = written && pwrite(fd_, image.data() + record, 241, static_cast<off_t>(record)) == 241;
            if (written) ++writes_;
        }
        Lock(record, F_UNLCK);
        Lock(0, F_UNLCK);
    }

    int fd_;
    int nodes_;
    Bytes on_, off_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<unsigned> writes_{0};
};

// Lists taken while the writer runs show only states that the writer
// wrote: never a display bit from one moment beside a record from another.
TEST(ListConsistency, EachLineShowsABitAndARecordThatWereWrittenTogether) {
    constexpr int Nodes = 8;
    Host host(MakewildPlan{}, UpdatingWriter::States(Nodes, false));
    UpdatingWriter writer(host.Drive.Path("WC/NODEINFO.DAT"), Nodes);
    writer.Start();
    int seen = 0, onLines = 0, torn = 0;
    std::string firstTorn;
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < until) {
        const RunResult run = host.Run({"/L"});
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
        std::istringstream lines(run.Stdout);
        for (std::string line; std::getline(lines, line);) {
            if (line.size() < 5 || line[4] != ' ' || !std::isdigit(static_cast<unsigned char>(line[3]))) continue;
            ++seen;
            const std::string node = line.substr(1, 3);
            const std::string blanks = std::string(23, ' ') + " " + std::string(22, ' ') + " ";
            const std::string on = "*" + node + "  2400 ON" + blanks + "Waiting for Calls";
            const std::string off = " " + node + " LOCAL   " + blanks + "Node is Down";
            if (line == on) ++onLines;
            else if (line != off && torn++ == 0) firstTorn = line;
        }
    }
    writer.Stop();
    EXPECT_GT(writer.Writes(), 100u) << "the writer hardly ran";
    EXPECT_GT(seen, 0);
    EXPECT_GT(onLines, 0) << "no change of the writer's was seen";
    EXPECT_EQ(torn, 0) << torn << " of " << seen << " lines showed a state never written, such as \"" << firstTorn
                       << "\"";
    RecordProperty("ListedLines", seen);
    RecordProperty("TornLines", torn);
}

// A pipe that the caller left non-blocking, and that is full while its
// reader is busy: the list waits for room, as a blocking write would, and
// arrives whole.  It is never a "lock violation" of NODEINFO.DAT.
TEST(List, NonBlockingPipeThatFillsUpIsWaitedFor) {
    Host host(MakewildPlan{}, WithNodes(251));
    const std::string whole = host.Run({"/L"}).Stdout;
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    RunOptions options{host.Drive.Path("WC"), host.Env};
    options.StdoutDescriptor = ends[1];
    auto list = std::async(std::launch::async, [&] { return RunProgram({"/L"}, options); });
    std::this_thread::sleep_for(300ms);  // the pipe fills meanwhile
    std::string got;
    char chunk[4096];
    for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<size_t>(n));
    close(ends[0]);
    const RunResult run = list.get();
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr, "");
    EXPECT_EQ(got, whole);
    EXPECT_FALSE(host.HasErrorLog()) << host.ErrorLog();
}

INSTANTIATE_TEST_SUITE_P(Cases, ListDelivery, ::testing::ValuesIn(DeliveryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(List, MissingNodeInfoIsFatalAsForAnUpdate) {
    Host host;
    std::filesystem::remove(host.Drive.Path("WC/NODEINFO.DAT"));
    RunResult run = host.Run({"/L"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Screen.Inside(22).find("ECode error: 258, Element: 0"), std::string::npos) << run.Stdout;
    EXPECT_NE(host.ErrorLog().find(" ++ ECode:  258\r\n"), std::string::npos);
    EXPECT_FALSE(host.Drive.Exists("WC/NODEINFO.DAT")) << "a list never creates the file";
}

// Another node holding a record: the list waits for it, then lists the
// record as that node left it.
class HeldRecord {
public:
    HeldRecord(const std::string& path, std::size_t offset, short type)
        : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)), attempt_(TryRecordLock(fd_, path, offset, type)) {}
    ~HeldRecord() { Release(); }
    bool Held() const { return attempt_.Held; }
    const LockAttempt& Attempt() const { return attempt_; }
    void Release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    void Write(std::size_t offset, const std::string& bytes) {
        ASSERT_EQ(pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
    }

private:
    int fd_;
    LockAttempt attempt_;
};

TEST(ListContention, WaitsForALockedRecordThenListsIt) {
    Host host;
    HeldRecord lock(host.Drive.Path("WC/NODEINFO.DAT"), fixtures::NodeRecordOffset(1), F_WRLCK);
    if (!lock.Held()) return LockUnavailable(lock.Attempt());

    auto list = std::async(std::launch::async, [&] { return host.Run({"/L"}); });
    // Still waiting after a while: the holder's change is made under its lock.
    EXPECT_EQ(list.wait_for(400ms), std::future_status::timeout) << "the list did not wait for the record";
    lock.Write(fixtures::NodeRecordOffset(1) + fixtures::nodeinfo::UserLengthOffset, std::string("\x07"
                                                                                                 "CHANGED",
                                                                                                 8));
    lock.Release();
    RunResult run = list.get();

    EXPECT_EQ(run.ExitCode, 0) << run.Stderr << host.ErrorLog();
    EXPECT_NE(run.Stdout.find("   1  2400 CHANGED                   RIVERSIDE              Waiting for Calls\n"),
              std::string::npos)
        << run.Stdout;
}

TEST(ListContention, AnotherReadersLockDoesNotHoldItUp) {
    Host host;
    HeldRecord reader(host.Drive.Path("WC/NODEINFO.DAT"), fixtures::NodeRecordOffset(1), F_RDLCK);
    if (!reader.Held()) return LockUnavailable(reader.Attempt());
    auto start = std::chrono::steady_clock::now();
    RunResult run = host.Run({"/L"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "a shared lock waited for a reader";
    EXPECT_EQ(run.Stdout, NodeListing("Sample Wildcat! BBS", StandardLines));
}

TEST(ListContention, RecordHeldThroughoutEndsWithTheLockECode) {
    Host host;
    HeldRecord lock(host.Drive.Path("WC/NODEINFO.DAT"), fixtures::NodeRecordOffset(2), F_WRLCK);
    if (!lock.Held()) return LockUnavailable(lock.Attempt());
    RunResult run = host.Run({"/L"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("ECode error: 289, Element: 0"), std::string::npos) << run.Stderr;
    // The list is one snapshot of the file: a file it could not read whole
    // under its lock lists nothing, not even the records before the one held.
    EXPECT_EQ(run.Stdout, "");
}

}  // namespace
}  // namespace panelset::blackbox

namespace panelset::blackbox {
namespace {

// The system calls of a run, one per line, each with its descriptor's path.
std::vector<std::string> TracedCalls(const Host& host, const std::vector<std::string>& args,
                                     const std::string& strace) {
    ScratchDir traceDir;
    RunOptions options{
        host.Drive.Path("WC"), host.Env, {strace, "-qq", "-y", "-s", "0", "-o", traceDir.Path("trace")}, 60};
    RunResult run = RunProgram(args, options);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    std::istringstream text(traceDir.ReadText("trace"));
    std::vector<std::string> calls;
    for (std::string line; std::getline(text, line);)
        if (!line.empty() && line.find("+++") == std::string::npos && line.find("---") == std::string::npos)
            calls.push_back(line);
    return calls;
}

// Read-only, the whole file in one read under one shared lock, and nothing
// written: watched from outside.
TEST(ListTrace, ReadsTheFileOnceUnderOneLockAndWritesNothing) {
    std::string strace = FindTool("strace");
    if (strace.empty()) SKIP_OUTSIDE_CI("strace (Debian package strace) is not installed");
    if (const support::ToolTrial trial = support::TryStrace(strace); !trial.Works)
        SKIP_OUTSIDE_CI("strace cannot trace here: " << trial.Words);
    constexpr int Nodes = 251;
    Host host(MakewildPlan{}, WithNodes(Nodes));
    std::vector<std::string> list = TracedCalls(host, {"/L"}, strace);
    std::string nodeinfo = std::filesystem::canonical(host.Drive.Path("WC/NODEINFO.DAT")).string();
    ASSERT_FALSE(list.empty()) << "strace saw no call of the list";
    std::vector<std::string> onFile;
    for (const std::string& call : list)
        if (call.find(nodeinfo) != std::string::npos) onFile.push_back(call.substr(0, call.find('(')));
    ASSERT_FALSE(onFile.empty());
    std::string opened;
    for (const std::string& call : list)
        if (call.find(nodeinfo + "\"") != std::string::npos && call.rfind("open", 0) == 0) opened = call;
    EXPECT_NE(opened.find("O_RDONLY"), std::string::npos) << opened;
    // Nothing at all is opened for writing by a list that succeeds.
    for (const std::string& call : list)
        if (call.rfind("open", 0) == 0) {
            for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC"}) {
                EXPECT_EQ(call.find(flag), std::string::npos) << call;
            }
        }

    // After the name is looked up: the open, the shared lock over every
    // record the list can show, one read of all of them, the unlock and
    // the close.
    onFile.erase(onFile.begin(), std::find_if(onFile.begin(), onFile.end(),
                                              [](const std::string& name) { return name.rfind("open", 0) == 0; }));
    ASSERT_FALSE(onFile.empty());
    const std::vector<std::string> expected = {onFile.front(), "fcntl", "read", "fcntl", "close"};
    EXPECT_EQ(onFile, expected);
    const std::string wholeFile = std::to_string(241 * (Nodes + 1));
    for (const std::string& call : list)
        if (call.find(nodeinfo) != std::string::npos && (call.rfind("read(", 0) == 0 || call.rfind("fcntl(", 0) == 0)) {
            EXPECT_NE(
                call.find(call[0] == 'r' ? ", " + wholeFile + ") = " + wholeFile : "l_start=0, l_len=" + wholeFile),
                std::string::npos)
                << call;
        }

    // What the list costs beyond an update of one node, per node listed.
    std::vector<std::string> update = TracedCalls(host, {"/N=0", "/Q"}, strace);
    // A list may now cost less than an update: the difference is signed.
    double perNode = (static_cast<double>(list.size()) - static_cast<double>(update.size())) / (Nodes + 1);
    RecordProperty("SystemCallsPerListedNode", std::to_string(perNode));
    std::cout << "list: " << list.size() << " system calls, update: " << update.size() << ", " << perNode
              << " per listed record beyond the update's\n";
    EXPECT_LE(perNode, 0.2) << "one lock, one read, and the lines a buffer at a time";

    // Each node more costs only its share of the writes: the lines go to
    // standard output a buffer at a time, not a write() each.
    Host oneNode(MakewildPlan{}, WithNodes(1));
    std::vector<std::string> single = TracedCalls(oneNode, {"/L"}, strace);
    double perExtraNode = (static_cast<double>(list.size()) - static_cast<double>(single.size())) / (Nodes - 1);
    auto outputWrites = std::count_if(list.begin(), list.end(),
                                      [](const std::string& call) { return call.rfind("write(1<", 0) == 0; });
    RecordProperty("SystemCallsPerExtraNode", std::to_string(perExtraNode));
    std::cout << "list of 1 node: " << single.size() << " system calls, of " << Nodes << ": " << list.size() << " ("
              << outputWrites << " writes to standard output), " << perExtraNode << " per node more\n";
    EXPECT_LE(perExtraNode, 0.1) << outputWrites << " writes to standard output";
}

}  // namespace
}  // namespace panelset::blackbox
