// The host's nodes hold NODEINFO.DAT open and write it while PANELSET runs.
// Here the test plays such a node: it locks records the way a node on this
// machine does (open file description locks) and changes the file meanwhile.
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

using namespace std::chrono_literals;

class RecordLock {
public:
    RecordLock(const std::string& path, std::size_t offset) : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_start = static_cast<off_t>(offset);
        range.l_len = 241;
        locked_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &range) == 0;
    }
    ~RecordLock() { Release(); }
    bool Locked() const { return locked_; }
    // O_CLOEXEC above: a child that inherited the descriptor would keep the
    // lock alive after Release.
    void Release() {
        if (fd_ >= 0) close(fd_);  // closing the description drops its locks
        fd_ = -1;
    }
    // Writes through the locking node's own descriptor, as that node would.
    void Write(std::size_t offset, const Bytes& bytes) {
        ASSERT_EQ(pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
    }

private:
    int fd_;
    bool locked_ = false;
};

TEST(Contention, RecordHeldThroughoutEndsWithTheLockECode) {
    Host host;
    Bytes before = host.NodeInfo();
    RecordLock lock(host.Drive.Path("WC/NODEINFO.DAT"), fixtures::NodeRecordOffset(2));
    if (!lock.Locked()) GTEST_SKIP() << "this file system takes no record locks";

    auto start = std::chrono::steady_clock::now();
    RunResult run = host.Run({"/N=2", "/U=BLOCKED", "/Q"});
    auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(run.ExitCode, 1) << run.Stdout;
    EXPECT_NE(run.Screen.Inside(22).find("ECode error: 289, Element: 0"), std::string::npos) << run.Stdout;
    EXPECT_EQ(host.NodeInfo(), before);
    EXPECT_NE(host.ErrorLog().find(" ++ ECode:  289\r\n"), std::string::npos);
    EXPECT_LT(took, 15s) << "the retries must give up in bounded time";
}

TEST(Contention, RecordReleasedDuringTheRetriesIsUpdated) {
    Host host;
    Bytes before = host.NodeInfo();
    RecordLock lock(host.Drive.Path("WC/NODEINFO.DAT"), fixtures::NodeRecordOffset(2));
    if (!lock.Locked()) GTEST_SKIP() << "this file system takes no record locks";

    auto run = std::async(std::launch::async, [&] { return host.Run({"/N=2", "/U=WAITED", "/Q"}); });
    std::this_thread::sleep_for(300ms);
    lock.Release();
    RunResult result = run.get();

    EXPECT_EQ(result.ExitCode, 0) << result.Stdout << host.ErrorLog();
    EXPECT_EQ(host.NodeInfo(), WithChange(before, 2, {{}, {}, {}, "WAITED", {}, {}}));
}

// While PANELSET waits for record 0, the host takes node 3 off the display.
// PANELSET must write record 0 from what is in the file once it holds the
// lock, not from what it read before: both changes survive.
TEST(Contention, HostChangeToRecord0MadeWhileLockedSurvives) {
    Host host;
    Bytes before = host.NodeInfo();
    ASSERT_TRUE(fixtures::NodeActive(before, 3));
    ASSERT_FALSE(fixtures::NodeActive(before, 1));
    RecordLock lock(host.Drive.Path("WC/NODEINFO.DAT"), 0);
    if (!lock.Locked()) GTEST_SKIP() << "this file system takes no record locks";

    auto run = std::async(std::launch::async, [&] { return host.Run({"/N=1", "/U=JOINED", "/Q"}); });
    std::this_thread::sleep_for(300ms);
    Bytes record0(before.begin(), before.begin() + 241);
    record0[fixtures::MapByteOffset(3)] &= static_cast<uint8_t>(~fixtures::MapMask(3));
    lock.Write(0, record0);
    lock.Release();
    RunResult result = run.get();

    EXPECT_EQ(result.ExitCode, 0) << result.Stdout << host.ErrorLog();
    Bytes expected = WithChange(WithChange(before, 3, {false, {}, {}, {}, {}, {}}), 1, {true, {}, 0, "JOINED", {}, {}});
    EXPECT_EQ(fixtures::DifferingOffsets(expected, host.NodeInfo()), std::vector<std::size_t>{});
}

// A node that holds its own record does not hold up an update of another.
TEST(Contention, OtherNodesLockDoesNotInterfere) {
    Host host;
    Bytes before = host.NodeInfo();
    RecordLock lock(host.Drive.Path("WC/NODEINFO.DAT"), fixtures::NodeRecordOffset(3));
    if (!lock.Locked()) GTEST_SKIP() << "this file system takes no record locks";
    auto start = std::chrono::steady_clock::now();
    RunResult run = host.Run({"/N=2", "/U=FREE", "/Q"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(host.NodeInfo(), WithChange(before, 2, {{}, {}, {}, "FREE", {}, {}}));
}

}  // namespace
}  // namespace panelset::blackbox
