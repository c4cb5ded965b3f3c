// The host's nodes hold NODEINFO.DAT open and write it while PANELSET runs.
// Here the test plays such a node: it locks records the way a node on this
// machine does (open file description locks) and changes the file meanwhile.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class RecordLock {
public:
    RecordLock(const std::string& path, std::size_t offset)
        : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)), attempt_(TryRecordLock(fd_, path, offset, F_WRLCK)) {}
    ~RecordLock() { Release(); }
    bool Locked() const { return attempt_.Held; }
    const LockAttempt& Attempt() const { return attempt_; }
    // O_CLOEXEC above: a child that inherited the descriptor would keep the
    // lock alive after Release.  Returns when the lock was let go.
    Clock::time_point Release() {
        if (fd_ >= 0) close(fd_);  // closing the description drops its locks
        fd_ = -1;
        return Clock::now();
    }
    // Writes through the locking node's own descriptor, as that node would.
    void Write(std::size_t offset, const Bytes& bytes) {
        ASSERT_EQ(pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
    }

private:
    int fd_;
    LockAttempt attempt_;
};

// Tells when panelset first reads NODEINFO.DAT: right after that read it
// locks the records it will write, so from then on it meets the holder.
class FirstRead {
public:
    explicit FirstRead(const std::string& path) : fd_(inotify_init1(IN_CLOEXEC)) {
        watching_ = fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_ACCESS) >= 0;
    }
    ~FirstRead() {
        if (fd_ >= 0) close(fd_);
    }
    bool Watching() const { return watching_; }
    bool Wait(std::chrono::milliseconds limit) {
        struct pollfd events {
            fd_, POLLIN, 0
        };
        return poll(&events, 1, static_cast<int>(limit.count())) == 1;
    }

private:
    int fd_;
    bool watching_ = false;
};

// A run of panelset in the background that notes when it ended.
struct BackgroundRun {
    RunResult Result;
    Clock::time_point Ended;
};

std::future<BackgroundRun> RunInBackground(const Host& host, std::vector<std::string> args) {
    return std::async(std::launch::async, [&host, args] {
        BackgroundRun run{host.Run(args), {}};
        run.Ended = Clock::now();
        return run;
    });
}

TEST(Contention, RecordHeldThroughoutEndsWithTheLockECode) {
    Host host;
    Bytes before = host.NodeInfo();
    RecordLock lock(host.Drive.Path("WC/NODEINFO.DAT"), fixtures::NodeRecordOffset(2));
    if (!lock.Locked()) return LockUnavailable(lock.Attempt());

    auto start = std::chrono::steady_clock::now();
    RunResult run = host.Run({"/N=2", "/U=BLOCKED", "/Q"});
    auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(run.ExitCode, 1) << run.Stdout;
    EXPECT_NE(run.Screen.Inside(22).find("ECode error: 289, Element: 0"), std::string::npos) << run.Stdout;
    EXPECT_EQ(host.NodeInfo(), before);
    EXPECT_NE(host.ErrorLog().find(" ++ ECode:  289\r\n"), std::string::npos);
    EXPECT_LT(took, 15s) << "the retries must give up in bounded time";
}

// The holder keeps node 2's record locked after panelset has read it, and
// changes the record's from text meanwhile.  panelset must wait: nothing of
// its own may be in the file while the lock is held, and the record it
// writes afterwards must be read again under the lock, holder's change and all.
TEST(Contention, RecordReleasedDuringTheRetriesIsUpdated) {
    Host host;
    const std::string path = host.Drive.Path("WC/NODEINFO.DAT");
    Bytes before = host.NodeInfo();
    RecordLock lock(path, fixtures::NodeRecordOffset(2));
    if (!lock.Locked()) return LockUnavailable(lock.Attempt());
    FirstRead read(path);
    ASSERT_TRUE(read.Watching()) << "inotify: " << std::strerror(errno);

    auto run = RunInBackground(host, {"/N=2", "/U=WAITED", "/Q"});
    ASSERT_TRUE(read.Wait(10s)) << "panelset never read NODEINFO.DAT";
    std::this_thread::sleep_for(300ms);  // panelset meets the lock and retries
    Bytes held = WithChange(before, 2, {{}, {}, {}, {}, "HELD", {}});
    lock.Write(0, held);
    EXPECT_EQ(fixtures::DifferingOffsets(held, host.NodeInfo()), std::vector<std::size_t>{})
        << "panelset wrote while the record was locked";
    const Clock::time_point released = lock.Release();
    BackgroundRun result = run.get();

    EXPECT_EQ(result.Result.ExitCode, 0) << result.Result.Stdout << host.ErrorLog();
    EXPECT_GE(result.Ended, released);
    EXPECT_EQ(fixtures::DifferingOffsets(WithChange(held, 2, {{}, {}, {}, "WAITED", {}, {}}), host.NodeInfo()),
              std::vector<std::size_t>{});
}

// While panelset waits for record 0, the host takes node 3 off the display.
// panelset must write record 0 from what is in the file once it holds the
// lock, not from what it read before: both changes survive.
TEST(Contention, HostChangeToRecord0MadeWhileLockedSurvives) {
    Host host;
    const std::string path = host.Drive.Path("WC/NODEINFO.DAT");
    Bytes before = host.NodeInfo();
    ASSERT_TRUE(fixtures::NodeActive(before, 3));
    ASSERT_FALSE(fixtures::NodeActive(before, 1));
    RecordLock lock(path, 0);
    if (!lock.Locked()) return LockUnavailable(lock.Attempt());
    FirstRead read(path);
    ASSERT_TRUE(read.Watching()) << "inotify: " << std::strerror(errno);

    auto run = RunInBackground(host, {"/N=1", "/U=JOINED", "/Q"});
    ASSERT_TRUE(read.Wait(10s)) << "panelset never read NODEINFO.DAT";
    std::this_thread::sleep_for(300ms);
    Bytes held = WithChange(before, 3, {false, {}, {}, {}, {}, {}});
    lock.Write(0, Bytes(held.begin(), held.begin() + 241));
    EXPECT_EQ(fixtures::DifferingOffsets(held, host.NodeInfo()), std::vector<std::size_t>{})
        << "panelset wrote while record 0 was locked";
    const Clock::time_point released = lock.Release();
    BackgroundRun result = run.get();

    EXPECT_EQ(result.Result.ExitCode, 0) << result.Result.Stdout << host.ErrorLog();
    EXPECT_GE(result.Ended, released);
    Bytes expected = WithChange(held, 1, {true, {}, 0, "JOINED", {}, {}});
    EXPECT_EQ(fixtures::DifferingOffsets(expected, host.NodeInfo()), std::vector<std::size_t>{});
}

// Tells when panelset has locked record 0: it reads both records first,
// then locks record 0 and then the node's record, so from then on it waits
// for a holder of the node's record with its first reading done.
bool WaitForRecord0Lock(const std::string& path, std::chrono::milliseconds limit) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const Clock::time_point end = Clock::now() + limit;
    bool locked = false;
    while (!locked && Clock::now() < end) {
        locked = RecordLockedElsewhere(fd, 0);
        if (!locked) std::this_thread::sleep_for(1ms);
    }
    close(fd);
    return locked;
}

// Another run (or a host node) changes node 2's operation and status after
// panelset's first reading, while panelset waits for the node's lock: the
// rule that only an Online node keeps a status is decided on the record
// read under the locks, in both directions.
TEST(Contention, TheStatusRuleIsDecidedOnTheRecordReadUnderTheLocks) {
    struct Case {
        const char* Name;
        int OperationBefore, StatusBefore;
        std::vector<std::string> Args;
        int OperationMeanwhile, StatusMeanwhile;
        int Operation, Status;  // what the record must hold afterwards
    };
    const Case cases[] = {
        {"a user text keeps a status set meanwhile", 1, 0, {"/N=2", "/U=KEPT", "/Q"}, 3, 5, 3, 5},
        {"no status on a node no longer online", 3, 0, {"/N=2", "/S=5", "/Q"}, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Host host;
        const std::string path = host.Drive.Path("WC/NODEINFO.DAT");
        host.Drive.Write("WC/NODEINFO.DAT",
                         WithChange(host.NodeInfo(), 2, {{}, c.OperationBefore, c.StatusBefore, {}, {}, {}}));
        RecordLock lock(path, fixtures::NodeRecordOffset(2));
        if (!lock.Locked()) return LockUnavailable(lock.Attempt());

        auto run = RunInBackground(host, c.Args);
        ASSERT_TRUE(WaitForRecord0Lock(path, 10s)) << "panelset never locked record 0";
        lock.Write(fixtures::NodeRecordOffset(2) + 11,
                   Bytes{static_cast<uint8_t>(c.OperationMeanwhile), static_cast<uint8_t>(c.StatusMeanwhile)});
        lock.Release();
        BackgroundRun result = run.get();

        EXPECT_EQ(result.Result.ExitCode, 0) << result.Result.Stderr;
        const fixtures::DecodedNode node = fixtures::DecodeNode(host.NodeInfo(), 2);
        EXPECT_EQ(node.Operation, c.Operation);
        EXPECT_EQ(node.Status, c.Status);
    }
}

// A node that holds its own record does not hold up an update of another.
TEST(Contention, OtherNodesLockDoesNotInterfere) {
    Host host;
    Bytes before = host.NodeInfo();
    RecordLock lock(host.Drive.Path("WC/NODEINFO.DAT"), fixtures::NodeRecordOffset(3));
    if (!lock.Locked()) return LockUnavailable(lock.Attempt());
    auto start = std::chrono::steady_clock::now();
    RunResult run = host.Run({"/N=2", "/U=FREE", "/Q"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(host.NodeInfo(), WithChange(before, 2, {{}, {}, {}, "FREE", {}, {}}));
}

}  // namespace
}  // namespace panelset::blackbox
