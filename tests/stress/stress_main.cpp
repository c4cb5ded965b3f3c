// Many panelset processes at once on one 251-node NODEINFO.DAT, while a
// stand-in host keeps rewriting its own bytes of the same records.  Each
// node belongs to one worker, so the last request made for a node is well
// defined; at the end every node must show its last request (bit and
// fields) and every record must carry the host's last write.
//
//   panelset_stress --binary PATH [--processes 32] [--runs 12] [--seed N]
//                   [--host-pause MICROSECONDS] [--host-hold MICROSECONDS] [--host-unlocked]
//                   [--label TEXT] [--report-only | --expect-losses | --expect-host-losses]
//   panelset_stress --binary PATH --log-failures [--processes 32] [--runs 12] [--report-only]
//                   [--stalled-appender MILLISECONDS]
//
// Prints one summary line; exits 1 when anything was lost or torn or a run
// failed.  --report-only always exits 0 (the benchmark); --expect-losses
// exits 0 only when every run went through and updates were lost, which is
// what a build without the record locks must show under this load.
// --host-unlocked makes the host a node that takes no locks and writes only
// its own bytes (a DOS node under DOSBox); every one of them that someone
// else overwrote is counted.  --expect-host-losses exits 0 only when some
// were: what a build that writes whole records must show.
//
// --log-failures: every run fails instead (no MAKEWILD.DAT anywhere), all
// at once into one PANELSET.ERR, which must then hold one whole entry per
// run and no line of any other shape.  --stalled-appender adds a writer that
// appends whole entries as a PANELSET run does, under the log's entry lock,
// but stops for that long in the middle of each one, as a run whose write
// the machine holds up between two pages: its half entry must never be
// taken for a cut one (a needless empty line) or be written into.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/stress/stand_in_host.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "tools/bbs_fixtures.h"

namespace panelset::stress {
namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

constexpr int NodeCount = 251;
constexpr int RecordCount = NodeCount + 1;

struct Options {
    std::string Binary;
    int Processes = 32;
    int RunsPerProcess = 12;
    uint32_t Seed = 20261222;
    int HostPauseMicroseconds = 200;
    int HostHoldMicroseconds = 0;
    std::string Label = "stress";
    bool ReportOnly = false;
    bool ExpectLosses = false;  // the build under test is known to lose updates
    bool HostUnlocked = false;
    bool LogFailures = false;
    int StalledAppenderMilliseconds = 0;
    bool ExpectHostLosses = false;  // the build under test overwrites the host's bytes
};

struct Request {
    bool Deactivate = false;
    uint16_t Baud = 0;
    std::string User, From;
    int Operation = 0, Status = 0;
};

// What a node must hold once `request` was the last update made to it.
struct ExpectedNode {
    bool Active;
    fixtures::DecodedNode Fields;
};

ExpectedNode Expect(const Request& request) {
    ExpectedNode expected{!request.Deactivate, {}};
    if (request.Deactivate) return expected;
    expected.Fields.Baud = request.Baud;
    expected.Fields.User = request.User.substr(0, 25);
    expected.Fields.From = request.From.substr(0, 22);
    expected.Fields.Operation = static_cast<uint8_t>(request.Operation);
    expected.Fields.Status = static_cast<uint8_t>(request.Operation == 3 ? request.Status : 0);
    return expected;
}

// Texts of 1 to 30 characters: upper case (the command line is upper-cased
// anyway) and without "/" or blanks, so each value ends at the next switch.
std::string RandomText(std::mt19937& random) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,-";
    std::string text(1 + random() % 30, ' ');
    for (char& c : text) c = letters[random() % (sizeof letters - 1)];
    return text;
}

// Activations and deactivations alternate often, so that record 0 is
// written on many runs and a lost bit has every chance to show.
Request RandomRequest(std::mt19937& random) {
    Request request;
    request.Deactivate = random() % 3 == 0;
    request.Baud = static_cast<uint16_t>(random() % 65536);
    request.User = RandomText(random);
    request.From = RandomText(random);
    request.Operation = static_cast<int>(random() % 7);
    request.Status = static_cast<int>(random() % 7);
    return request;
}

std::vector<std::string> Arguments(int node, const Request& request) {
    std::vector<std::string> args{"panelset", "/N=" + std::to_string(node)};
    if (request.Deactivate) {
        args.push_back("/D");
    } else {
        args.push_back("/B=" + std::to_string(request.Baud));
        args.push_back("/U=" + request.User);
        args.push_back("/F=" + request.From);
        args.push_back("/O=" + std::to_string(request.Operation));
        args.push_back("/S=" + std::to_string(request.Status));
    }
    args.push_back("/Q");
    return args;
}

// Runs panelset once in the host's directory; its exit code, or -1.
int RunPanelset(const Options& options, const std::string& driveRoot, const std::vector<std::string>& args) {
    panelset::support::ProcessSpec childSpec;
    childSpec.Argv = args;
    childSpec.Argv.front() = options.Binary;
    childSpec.WorkDir = driveRoot + "/WC";
    childSpec.Env = {{{"PANELSET_DRIVE_C", driveRoot}, {"PATH", "/usr/bin:/bin"}}};
    childSpec.StdoutPath = childSpec.StderrPath = "/dev/null";
    return panelset::support::RunProcess(childSpec, std::chrono::minutes(5)).ExitCode;
}

struct NodeHistory {
    std::optional<Request> Last;  // the last request that was carried out
    bool Uncertain = false;       // a run failed: its outcome is not known
    bool LossCounted = false;     // the last request was seen lost already
};

struct Tally {
    int Runs = 0, Failed = 0;
    int LostBits = 0, LostFields = 0;  // requests seen undone while still the last
};

bool SameFields(const fixtures::DecodedNode& a, const fixtures::DecodedNode& b) {
    return a.Operation == b.Operation && a.Status == b.Status && a.User == b.User && a.From == b.From &&
           a.Baud == b.Baud;
}

// Only a node's owner changes its bit and fields, so at any moment between
// the owner's runs the file must show the owner's last request (or the
// starting state); anything else is an update someone else undid.
void CheckOwnedNodes(const Bytes& start, const Bytes& now, const std::vector<int>& nodes,
                     std::vector<NodeHistory>& history, Tally& tally) {
    for (int node : nodes) {
        NodeHistory& h = history[node];
        if (h.Uncertain || h.LossCounted) continue;
        ExpectedNode expected = h.Last ? Expect(*h.Last)
                                       : ExpectedNode{fixtures::NodeActive(start, node),
                                                      fixtures::DecodeNode(start, node)};
        if (fixtures::NodeActive(now, node) != expected.Active) ++tally.LostBits, h.LossCounted = true;
        else if (!SameFields(fixtures::DecodeNode(now, node), expected.Fields))
            ++tally.LostFields, h.LossCounted = true;
    }
}

struct Workload {
    Options Settings;
    std::string DriveRoot;
    Bytes Start;  // NODEINFO.DAT as built
    std::string NodeInfoPath() const { return DriveRoot + "/WC/NODEINFO.DAT"; }
};

// Worker `w` owns the nodes n with n mod processes = w and updates them one
// panelset process at a time, in passes over all its nodes in a fresh random
// order each.  Before every run it looks at its nodes in the file.
Tally RunWorker(const Workload& work, int worker, std::vector<NodeHistory>& history) {
    const Options& options = work.Settings;
    std::mt19937 random(options.Seed * 7919u + static_cast<uint32_t>(worker));
    std::vector<int> owned;
    for (int node = worker; node < NodeCount; node += options.Processes) owned.push_back(node);
    Tally tally;
    for (int run = 0; run < options.RunsPerProcess && !owned.empty(); ++run) {
        CheckOwnedNodes(work.Start, fixtures::ReadWholeFile(work.NodeInfoPath()), owned, history, tally);
        if (run % owned.size() == 0) std::shuffle(owned.begin(), owned.end(), random);
        int node = owned[run % owned.size()];
        Request request = RandomRequest(random);
        int exitCode = RunPanelset(options, work.DriveRoot, Arguments(node, request));
        ++tally.Runs;
        if (exitCode == 0) {
            history[node] = {request, false, false};
        } else {
            ++tally.Failed;
            history[node].Uncertain = true;
        }
    }
    return tally;
}

fixtures::NodeInfoPlan StartingNodes(uint32_t seed) {
    std::mt19937 random(seed);
    fixtures::NodeInfoPlan plan;
    for (int n = 0; n < NodeCount; ++n) {
        fixtures::NodePlan node;
        node.Active = random() % 2 == 0;
        node.Operation = static_cast<uint8_t>(random() % 7);
        node.Status = static_cast<uint8_t>(random() % 7);
        node.User = RandomText(random);
        node.From = RandomText(random).substr(0, 22);
        node.Baud = static_cast<uint16_t>(random() % 65536);
        plan.Nodes.push_back(node);
    }
    return plan;
}

struct Findings {
    Tally Nodes;
    uint32_t LostHostWrites = 0, TornRecords = 0;
    uint32_t OverwrittenHostBytes = 0;
    int OtherDamage = 0;
};

// The host's bytes at the end: its last stamp in every record it wrote, the
// builder's bytes in every record it never wrote.
void CheckHostBytes(const Bytes& before, const Bytes& after, const HostReport& host, Findings& findings) {
    findings.LostHostWrites += host.LostWrites;
    findings.TornRecords += host.TornRecords;
    findings.OverwrittenHostBytes += host.OverwrittenBytes;
    for (int record = 0; record < RecordCount; ++record) {
        const uint8_t* now = after.data() + record * RecordSize;
        const uint8_t* then = before.data() + record * RecordSize;
        uint32_t counter = 0;
        if (host.LastWrite[record] == 0) {
            uint32_t changed = 0;
            for (const ByteRange& range : HostRanges(record))
                for (int i = range.First; i <= range.Last; ++i) changed += now[i] != then[i];
            findings.OverwrittenHostBytes += changed;
            if (changed > 0) ++findings.LostHostWrites;
            continue;
        }
        findings.OverwrittenHostBytes += BytesNotStamped(now, record, host.LastWrite[record]);
        if (!StampedCounter(now, record, counter)) {
            ++findings.TornRecords;
        } else if (counter != host.LastWrite[record]) {
            ++findings.LostHostWrites;
        }
    }
}

// The host's two files in WC on a fresh drive C.
void MakeHostTree(const Options& options, const support::ScratchDir& drive, Bytes& nodeInfo) {
    nodeInfo = fixtures::BuildNodeInfo(StartingNodes(options.Seed));
    drive.Write("WC/MAKEWILD.DAT", fixtures::BuildMakewild({}));
    drive.Write("WC/NODEINFO.DAT", nodeInfo);
}

Findings RunStress(const Workload& work) {
    const Options& options = work.Settings;
    StandInHost host({work.NodeInfoPath(), RecordCount, options.HostPauseMicroseconds, options.HostHoldMicroseconds,
                      options.Seed, options.HostUnlocked});
    std::vector<NodeHistory> history(NodeCount);
    std::vector<Tally> tallies(options.Processes);
    std::vector<std::thread> workers;
    for (int w = 0; w < options.Processes; ++w)
        workers.emplace_back([&, w] { tallies[w] = RunWorker(work, w, history); });
    for (std::thread& worker : workers) worker.join();
    HostReport hostReport = host.Stop();

    Findings findings;
    Bytes after = fixtures::ReadWholeFile(work.NodeInfoPath());
    if (after.size() != work.Start.size() || !hostReport.Ok) {
        findings.OtherDamage = 1;
        return findings;
    }
    std::vector<int> everyNode(NodeCount);
    for (int node = 0; node < NodeCount; ++node) everyNode[node] = node;
    CheckOwnedNodes(work.Start, after, everyNode, history, findings.Nodes);
    for (const Tally& t : tallies) {
        findings.Nodes.Runs += t.Runs;
        findings.Nodes.Failed += t.Failed;
        findings.Nodes.LostBits += t.LostBits;
        findings.Nodes.LostFields += t.LostFields;
    }
    // Map bits of nodes that have no record belong to nobody and never change.
    for (int node = NodeCount; node < 256; ++node)
        if (fixtures::NodeActive(after, node) != fixtures::NodeActive(work.Start, node)) ++findings.OtherDamage;
    CheckHostBytes(work.Start, after, hostReport, findings);
    return findings;
}

// What a PANELSET.ERR holds: whole entries (an empty line, the rule, the
// time line, what failed, the rule) and lines that fit no entry.
struct LogTally {
    int Entries = 0, MalformedLines = 0;
};

LogTally CheckLogLines(const std::string& log) {
    static const std::string rule = "-----------------------";
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(log.substr(start, end - start));
    LogTally tally;
    if (start != log.size()) ++tally.MalformedLines;  // a last line without its CR LF
    auto isTimeLine = [](const std::string& line) {
        static const std::string head = "Error occurred at: ";
        return line.size() == head.size() + 22 && line.compare(0, head.size(), head) == 0 &&
               line[head.size() + 2] == ':' && line.compare(head.size() + 8, 4, " on ") == 0;
    };
    size_t i = 0;
    while (i < lines.size()) {
        bool head = i + 3 < lines.size() && lines[i].empty() && lines[i + 1] == rule && isTimeLine(lines[i + 2]);
        size_t end = i + 3;
        while (head && end < lines.size() && end < i + 7 && lines[end] != rule && !lines[end].empty() &&
               !isTimeLine(lines[end]))
            ++end;
        if (head && end < lines.size() && lines[end] == rule) {
            ++tally.Entries;
            i = end + 1;
        } else {
            ++tally.MalformedLines;
            ++i;
        }
    }
    return tally;
}

// The byte of PANELSET.ERR, far past its end, that a run holds while it
// looks at the log's end and appends its entry.
constexpr off_t LogEntryLockOffset = 0x7FFFFFF0;

bool HoldLogEntryLock(int descriptor, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = LogEntryLockOffset;
    range.l_len = 1;
    return fcntl(descriptor, F_OFD_SETLKW, &range) == 0;
}

// Appends whole entries, each stopped half way for `stall` and followed by
// as long a pause, until `done`;
// the number appended.
int AppendStalledEntries(const std::string& log, std::chrono::milliseconds stall, const std::atomic<bool>& done) {
    const std::string entry =
        "\r\n-----------------------\r\nError occurred at: 12:00:00 on 01-01-2027\r\n"
        " ++ ECode:    2\r\n-----------------------\r\n";
    const size_t half = entry.size() / 2;
    int appended = 0;
    while (!done) {
        const int descriptor = open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0 || !HoldLogEntryLock(descriptor, F_WRLCK)) std::abort();
        bool whole = write(descriptor, entry.data(), half) == static_cast<ssize_t>(half);
        std::this_thread::sleep_for(stall);
        whole = whole && write(descriptor, entry.data() + half, entry.size() - half) ==
                             static_cast<ssize_t>(entry.size() - half);
        if (!whole || !HoldLogEntryLock(descriptor, F_UNLCK)) std::abort();
        close(descriptor);
        ++appended;
        std::this_thread::sleep_for(stall);  // the lock free as long as it was held
    }
    return appended;
}

// 32 processes failing at once, each run appending its entry.
int RunLogFailures(const Options& options) {
    const support::ScratchDir drive("stress-log");
    drive.MakeDir("WC");
    std::vector<int> failures(options.Processes, 0);
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int w = 0; w < options.Processes; ++w)
        workers.emplace_back([&, w] {
            for (int run = 0; run < options.RunsPerProcess; ++run)
                if (RunPanelset(options, drive.Root(), {"panelset", "/N=" + std::to_string(w), "/Q"}) == 1)
                    ++failures[w];
        });
    std::atomic<bool> done{false};
    int stalledEntries = 0;
    std::thread stalled;
    if (options.StalledAppenderMilliseconds > 0)
        stalled = std::thread([&] {
            stalledEntries = AppendStalledEntries(drive.Root() + "/WC/PANELSET.ERR",
                                                  std::chrono::milliseconds(options.StalledAppenderMilliseconds), done);
        });
    for (std::thread& worker : workers) worker.join();
    done = true;
    if (stalled.joinable()) stalled.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string log = drive.ReadText("WC/PANELSET.ERR");
    int failed = 0;
    for (int f : failures) failed += f;
    const int runs = options.Processes * options.RunsPerProcess;
    LogTally tally = CheckLogLines(log);
    std::printf(
        "%s: %d processes, %d runs, %d failed as meant, %d stalled entries, %d whole log entries, %d malformed "
        "lines, %d entries missing, %.1f s\n",
        options.Label.c_str(), options.Processes, runs, failed, stalledEntries, tally.Entries, tally.MalformedLines,
        runs + stalledEntries - tally.Entries, seconds);
    if (options.ReportOnly) return 0;
    return failed == runs && tally.Entries == runs + stalledEntries && tally.MalformedLines == 0 ? 0 : 1;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--binary") options.Binary = value();
        else if (arg == "--processes") options.Processes = std::atoi(value());
        else if (arg == "--runs") options.RunsPerProcess = std::atoi(value());
        else if (arg == "--seed") options.Seed = static_cast<uint32_t>(std::strtoul(value(), nullptr, 10));
        else if (arg == "--host-pause") options.HostPauseMicroseconds = std::atoi(value());
        else if (arg == "--host-hold") options.HostHoldMicroseconds = std::atoi(value());
        else if (arg == "--label") options.Label = value();
        else if (arg == "--report-only") options.ReportOnly = true;
        else if (arg == "--expect-losses") options.ExpectLosses = true;
        else if (arg == "--host-unlocked") options.HostUnlocked = true;
        else if (arg == "--log-failures") options.LogFailures = true;
        else if (arg == "--stalled-appender") options.StalledAppenderMilliseconds = std::atoi(value());
        else if (arg == "--expect-host-losses") options.ExpectHostLosses = true;
        else return false;
    }
    // The child changes directory before the program is looked up.
    if (!options.Binary.empty()) options.Binary = fs::absolute(options.Binary).string();
    return !options.Binary.empty() && options.Processes > 0 && options.RunsPerProcess >= 0;
}

int Main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: panelset_stress --binary PATH [--processes N] [--runs N] [--seed N]\n"
                     "       [--host-pause MICROSECONDS] [--host-hold MICROSECONDS] [--host-unlocked]\n"
                     "       [--label TEXT] [--report-only | --expect-losses | --expect-host-losses]\n"
                     "       panelset_stress --binary PATH --log-failures [--processes N] [--runs N]\n"
                     "                       [--stalled-appender MILLISECONDS]\n");
        return 2;
    }
    if (options.LogFailures) return RunLogFailures(options);
    const support::ScratchDir drive("stress");
    Workload work{options, drive.Root(), {}};
    MakeHostTree(options, drive, work.Start);
    auto start = std::chrono::steady_clock::now();
    Findings f = RunStress(work);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    long lostUpdates = f.Nodes.LostBits + f.Nodes.LostFields + static_cast<long>(f.LostHostWrites);
    std::printf(
        "%s: %d processes, %d runs, %d failed runs, %ld lost updates "
        "(node bits %d, node fields %d, host writes %u), %u host bytes overwritten, %u torn records, "
        "%d other damage, %.1f s\n",
        options.Label.c_str(), options.Processes, f.Nodes.Runs, f.Nodes.Failed, lostUpdates, f.Nodes.LostBits,
        f.Nodes.LostFields, f.LostHostWrites, f.OverwrittenHostBytes, f.TornRecords, f.OtherDamage, seconds);
    bool ranAll = f.Nodes.Failed == 0 && f.OtherDamage == 0;
    if (options.ReportOnly) return 0;
    if (options.ExpectLosses) return ranAll && lostUpdates > 0 ? 0 : 1;
    if (options.ExpectHostLosses) return ranAll && f.OverwrittenHostBytes > 0 ? 0 : 1;
    return ranAll && lostUpdates == 0 && f.OverwrittenHostBytes == 0 && f.TornRecords == 0 ? 0 : 1;
}

}  // namespace
}  // namespace panelset::stress

int main(int argc, char** argv) { return panelset::stress::Main(argc, argv); }
