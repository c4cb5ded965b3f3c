/*
 * Runs the DOS-style file calls against real files in a scratch directory. Open turns a path below
 * it into a DOS name on C:, and the handle it yields goes on to the seek, read, write, lock and
 * close calls, each answering with a DOS error code. Handles belong to the whole process, so a
 * test has to close what it opens or later ones find fewer left. Where a lock or a signal must be
 * seen from another process, the test forks and reads the result from the child's status.
 */
#include "platform/posix/files.h"
#include "platform/posix/locks.h"

#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/posix/find.h"
#include "tests/support/scratch_dir.h"

namespace panelset::posix {
namespace {

// Access and sharing go together in the one mode byte. The lock test opens the same file twice
// with it.
constexpr uint8_t SharedReadWrite = AccessReadWrite | uint8_t{ShareDenyNone};

// A file that can't be opened gives an empty string, so comparing with the expected text fails
// instead of stopping the test.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

class Files : public ::testing::Test {
protected:
    // The host name is in lower case while the tests ask for capitals, so a plain open already
    // depends on the lookup ignoring case. Each digit equals its own offset, so the text read
    // shows where the position was.
    void SetUp() override {
        tree.MakeDir("WC");
        tree.WriteText("WC/nodeinfo.dat", "0123456789");
    }
    uint16_t Open(const std::string& relative, uint8_t mode, uint16_t* handle) {
        return OpenFile(support::DosName('C', tree.Path(relative)).c_str(), mode, handle);
    }
    support::ScratchDir tree{"posix"};
};

TEST_F(Files, OpenReadSeekWriteClose) {
    uint16_t handle = 0;
    ASSERT_EQ(Open("wc/NODEINFO.DAT", SharedReadWrite, &handle), DosSuccess);
    // Handles 0 to 4 are the standard ones, so a file starts at 5 or above.
    EXPECT_GE(handle, 5);
    char buffer[16] = {};
    uint16_t done = 0;
    uint32_t position = 0;
    ASSERT_EQ(SeekFile(handle, SeekFromStart, 6, &position), DosSuccess);
    EXPECT_EQ(position, 6u);
    // A read past the end succeeds with the count there was.
    ASSERT_EQ(ReadFile(handle, buffer, 10, &done), DosSuccess);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(std::string(buffer, done), "6789");
    // At the very end a read still succeeds, with a count of zero. A caller tells the end of the
    // file by the count, not by an error.
    ASSERT_EQ(ReadFile(handle, buffer, 10, &done), DosSuccess);
    EXPECT_EQ(done, 0);
    ASSERT_EQ(SeekFile(handle, SeekFromEnd, 0, &position), DosSuccess);
    EXPECT_EQ(position, 10u);
    ASSERT_EQ(SeekFile(handle, SeekFromStart, 0, &position), DosSuccess);
    ASSERT_EQ(ReadFile(handle, buffer, 2, &done), DosSuccess);
    EXPECT_EQ(std::string(buffer, done), "01");
    ASSERT_EQ(SeekFile(handle, SeekFromEnd, 0, &position), DosSuccess);
    ASSERT_EQ(SeekFile(handle, SeekFromCurrent, -3, &position), DosSuccess);
    EXPECT_EQ(position, 7u);
    // Before the start of the file is refused and the position stays.
    EXPECT_NE(SeekFile(handle, SeekFromCurrent, -8, &position), DosSuccess);
    // The refused seek would have led to 7 - 8 = -1. Reading "78" shows that the position is still
    // 7.
    ASSERT_EQ(ReadFile(handle, buffer, 2, &done), DosSuccess);
    EXPECT_EQ(std::string(buffer, done), "78");
    ASSERT_EQ(SeekFile(handle, SeekFromStart, 2, &position), DosSuccess);
    ASSERT_EQ(WriteFile(handle, "ab", 2, &done), DosSuccess);
    EXPECT_EQ(done, 2);
    // A write of nothing leaves the file as it is.
    ASSERT_EQ(WriteFile(handle, "", 0, &done), DosSuccess);
    EXPECT_EQ(CloseFile(handle), DosSuccess);
    // The write at offset 2 replaced "23" and left the length at ten. DOS itself cuts a file at
    // the position on a write of zero bytes, which here would have left "01ab".
    EXPECT_EQ(Contents(tree.Path("WC/nodeinfo.dat")), "01ab456789");
    EXPECT_EQ(CloseFile(handle), DosInvalidHandle);
    EXPECT_EQ(ReadFile(handle, buffer, 1, &done), DosInvalidHandle);
}

// A FIFO or a device in place of a file is refused at once, in every
// access, without waiting for the FIFO's other end, and says what it is.
TEST_F(Files, AFifoOrADeviceIsNoFile) {
    ASSERT_EQ(mkfifo(tree.Path("WC/PIPE").c_str(), 0644), 0);
    // A link to /dev/null gives a character device without the privileges that making a device
    // node needs. The kind reported is that of the link's target.
    ASSERT_EQ(symlink("/dev/null", tree.Path("WC/DEVICE").c_str()), 0);
    struct Case {
        const char* Name;
        uint8_t Mode;
        const char* Kind;
    };
    for (const Case& c :
         {Case{"WC/PIPE", AccessRead, "a FIFO (named pipe)"}, Case{"WC/PIPE", AccessWrite, "a FIFO (named pipe)"},
          Case{"WC/PIPE", SharedReadWrite, "a FIFO (named pipe)"}, Case{"WC/DEVICE", AccessRead, "a character device"},
          Case{"WC/DEVICE", SharedReadWrite, "a character device"}}) {
        uint16_t handle = 0;
        EXPECT_EQ(Open(c.Name, c.Mode, &handle), DosAccessDenied) << c.Name << " " << int(c.Mode);
        // The handle was set to 0 before the call, so this shows that a refused open doesn't store
        // one.
        EXPECT_EQ(handle, 0) << c.Name;
        EXPECT_EQ(RefusedNotAFile(), c.Kind) << c.Name << " " << int(c.Mode);
    }
    uint16_t handle = 0;
    // A later open that succeeds must empty the text, or the next failure could be blamed on a
    // device that has nothing to do with it.
    ASSERT_EQ(Open("wc/NODEINFO.DAT", SharedReadWrite, &handle), DosSuccess);
    EXPECT_EQ(RefusedNotAFile(), "") << "an open that is not refused for it";
    CloseFile(handle);
}

TEST_F(Files, OpenFailures) {
    struct Case {
        const char* name;
        uint8_t mode;
        uint16_t error;
    };
    // A missing last part is DosFileNotFound, a missing folder before it DosPathNotFound. The two
    // bad modes are tried on a file that exists, so only the mode can be at fault: 3 is past the
    // access values 0 to 2, and 0x70 puts 7 in the sharing bits, where DOS knows 0 to 4.
    const Case cases[] = {
        {"WC/MISSING.DAT", AccessRead, DosFileNotFound},
        {"NOWHERE/NODEINFO.DAT", AccessRead, DosPathNotFound},
        {"WC", AccessRead, DosAccessDenied},  // a directory
        {"WC", AccessReadWrite, DosAccessDenied},
        {"WC/NODEINFO.DAT", 3, DosInvalidAccessCode},
        {"WC/NODEINFO.DAT", AccessRead | 0x70, DosInvalidAccessCode},
    };
    for (const auto& c : cases) {
        uint16_t handle = 0;
        EXPECT_EQ(Open(c.name, c.mode, &handle), c.error) << c.name;
        EXPECT_EQ(handle, 0) << "an open that fails leaves the handle alone: " << c.name;
    }
    uint16_t handle = 0;
    EXPECT_EQ(OpenFile("Q:\\NODEINFO.DAT", AccessRead, &handle), DosPathNotFound);
    // Opening never creates.
    EXPECT_EQ(Open("WC/NEW.DAT", AccessReadWrite, &handle), DosFileNotFound);
    EXPECT_NE(access(tree.Path("WC/NEW.DAT").c_str(), F_OK), 0);
}

// An open that follows a search for the same name takes what the search
// saw: a directory found by a probe is still no file to open.
TEST_F(Files, AnOpenAfterASearchKnowsADirectory) {
    for (const char* name : {"WC", "WC/NODEINFO.DAT"}) {
        const std::string dos = support::DosName('C', tree.Path(name));
        // AttrDirectory lets the search match WC as well. The plain file goes the same way to show
        // that a search beforehand doesn't hinder an open that should work.
        ASSERT_EQ(FindFirst(dos.c_str(), AttrDirectory), DosSuccess) << name;
        uint16_t handle = 0;
        const uint16_t error = OpenFile(dos.c_str(), AccessRead, &handle);
        if (std::string(name) == "WC") {
            EXPECT_EQ(error, DosAccessDenied);
        } else {
            ASSERT_EQ(error, DosSuccess);
            EXPECT_EQ(CloseFile(handle), DosSuccess);
        }
    }
}

// The process's open descriptors, as the kernel lists them.
size_t OpenDescriptors() {
    // Listing the directory takes a descriptor of its own, which is counted too. That cancels out
    // as long as two results of this function are compared with each other.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST_F(Files, HandlesRunOutAsDosHandlesDoAndEachCloseClosesItsDescriptor) {
    // Taken before the first open, so a descriptor that a close leaves behind shows up as a
    // difference at the end.
    const size_t before = OpenDescriptors();
    std::vector<uint16_t> handles;
    uint16_t handle = 0, error = DosSuccess;
    while ((error = Open("WC/NODEINFO.DAT", AccessRead, &handle)) == DosSuccess) handles.push_back(handle);
    EXPECT_EQ(error, DosTooManyOpenFiles);
    EXPECT_EQ(handles.size(), 15u);  // 20 less the five standard handles
    for (uint16_t h : handles) EXPECT_EQ(CloseFile(h), DosSuccess);
    EXPECT_EQ(OpenDescriptors(), before);
    // 3 is one of the standard handles and 200 lies past the table of 20; neither is a file to
    // close.
    EXPECT_EQ(CloseFile(3), DosInvalidHandle);
    EXPECT_EQ(CloseFile(200), DosInvalidHandle);
}

TEST_F(Files, CreateTruncatesOrMakesTheName) {
    tree.WriteText("WC/panelset.err", "old entry");
    uint16_t handle = 0, done = 0;
    // The name in capitals must find the lower-case file and empty it. Without the truncation,
    // "new" over "old entry" would read "new entry".
    ASSERT_EQ(CreateFile(support::DosName('C', tree.Path("WC/PANELSET.ERR")).c_str(), &handle), DosSuccess);
    ASSERT_EQ(WriteFile(handle, "new", 3, &done), DosSuccess);
    CloseFile(handle);
    EXPECT_EQ(Contents(tree.Path("WC/panelset.err")), "new");
    ASSERT_EQ(CreateFile(support::DosName('C', tree.Path("WC/FRESH.ERR")).c_str(), &handle), DosSuccess);
    CloseFile(handle);
    EXPECT_EQ(access(tree.Path("WC/FRESH.ERR").c_str(), F_OK), 0);
    EXPECT_EQ(CreateFile(support::DosName('C', tree.Path("WC")).c_str(), &handle), DosAccessDenied);
    EXPECT_EQ(CreateFile(support::DosName('C', tree.Path("NOWHERE/X.ERR")).c_str(), &handle), DosPathNotFound);
}

TEST_F(Files, CreateNewMakesOnlyAFileThatIsNotThere) {
    tree.WriteText("WC/panelset.err", "earlier entry");
    uint16_t handle = 0;
    // The clash has to be found with case ignored. The host alone would see a different name and
    // make a second file beside the first.
    EXPECT_EQ(CreateNewFile(support::DosName('C', tree.Path("WC/PANELSET.ERR")).c_str(), &handle), DosFileExists);
    EXPECT_EQ(Contents(tree.Path("WC/panelset.err")), "earlier entry");
    ASSERT_EQ(CreateNewFile(support::DosName('C', tree.Path("WC/FRESH.ERR")).c_str(), &handle), DosSuccess);
    CloseFile(handle);
    EXPECT_EQ(access(tree.Path("WC/FRESH.ERR").c_str(), F_OK), 0);
    EXPECT_EQ(CreateNewFile(support::DosName('C', tree.Path("NOWHERE/X.ERR")).c_str(), &handle), DosPathNotFound);
}

// Through standard output, since a data file is never a device: the
// handle stands on /dev/full for the while.
TEST_F(Files, FullDiskIsAShortWrite) {
    const int saved = dup(1);
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    ASSERT_EQ(dup2(full, 1), 1);
    // Starts at a count the call can't give for three bytes, so the zero below must have been
    // stored by WriteFile.
    uint16_t done = 99;
    const uint16_t result = WriteFile(1, "abc", 3, &done);
    // Standard output is put back before the checks, since a failure reported by gtest would
    // otherwise go to the full device.
    dup2(saved, 1);
    close(saved);
    close(full);
    // The call reports success although nothing was written. A caller notices a full disk only by
    // comparing the count with what it asked for, here 0 against 3.
    EXPECT_EQ(result, DosSuccess);
    EXPECT_EQ(done, 0);
}

TEST_F(Files, LocksConflictBetweenOpens) {
    uint16_t first = 0, second = 0;
    ASSERT_EQ(Open("WC/NODEINFO.DAT", SharedReadWrite, &first), DosSuccess);
    ASSERT_EQ(Open("WC/NODEINFO.DAT", SharedReadWrite, &second), DosSuccess);
    // Locks bytes 241 to 481. The range 300 to 309 lies inside and is refused, while 0 to 240 ends
    // just before it.
    ASSERT_EQ(LockRegion(first, 241, 241, true), DosSuccess);
    EXPECT_EQ(LockRegion(second, 300, 10, true), DosLockViolation);
    EXPECT_EQ(LockRegion(second, 0, 241, true), DosSuccess);  // the ranges do not touch
    // Another process meets the lock too.
    const pid_t child = fork();
    // The child opens the file for itself and hands the DOS code back as its exit status. It
    // leaves through _exit, so it doesn't run the exit handlers or flush the buffers it copied
    // from the parent.
    if (child == 0) {
        uint16_t other = 0;
        Open("WC/NODEINFO.DAT", AccessReadWrite, &other);
        _exit(LockRegion(other, 250, 1, true));
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), DosLockViolation);
    // The same range with false as the last argument unlocks it, and the request refused above now
    // succeeds.
    ASSERT_EQ(LockRegion(first, 241, 241, false), DosSuccess);
    EXPECT_EQ(LockRegion(second, 300, 10, true), DosSuccess);
    EXPECT_EQ(LockRegion(99, 0, 1, true), DosInvalidHandle);
    CloseFile(first);
    CloseFile(second);
}

// Once the first locked record is written, a signal waits for the unlock:
// record 0 and the node record are never left disagreeing by an interrupt.
// Before that write (the records locked, nothing written yet) it ends the
// process at once.
TEST_F(Files, SignalsWaitFromTheFirstWriteUntilTheRecordsAreUnlocked) {
    for (bool written : {true, false}) {
        SCOPED_TRACE(written ? "after a write" : "before any write");
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            uint16_t handle = 0;
            uint16_t done = 0;
            // The exit codes tell which step went wrong: 10 the open, 13 the write, 11 the report
            // through the pipe, and 12 that the signal didn't end the process at the unlock.
            if (Open("WC/NODEINFO.DAT", SharedReadWrite, &handle) != DosSuccess) _exit(10);
            LockRegion(handle, 0, 5, true);
            if (written && WriteFile(handle, "ABCDE", 5, &done) != DosSuccess) _exit(13);
            // After a write the signal is held, so the child lives on to send its "W". Without one
            // it dies here and the pipe closes empty, which the parent reads as 0 bytes.
            raise(SIGTERM);
            if (write(report[1], "W", 1) != 1) _exit(11);  // still alive inside the section
            LockRegion(handle, 0, 5, false);
            _exit(12);  // not reached: the held signal ends the process here
        }
        // The parent must drop its own write end, or the read below would wait forever when the
        // child dies without writing.
        close(report[1]);
        char seen = 0;
        ssize_t got = read(report[0], &seen, 1);
        close(report[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(got, written ? 1 : 0) << "alive after the signal";
        // Both rounds end by the signal itself: holding it back only delays it and must not
        // swallow it.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
    }
}

}  // namespace
}  // namespace panelset::posix
