/*
 * Runs a forked child that keeps stamping the host's bytes in random records of the node file and
 * counts what others did to its earlier stamps. A stamp is a counter in bytes 0-3 plus a pattern
 * derived from it, so the next visit can tell an intact record from a stale or mixed one. The
 * parent holds two pipes: one asks the child to stop, the other brings back its tally as plain
 * words. Construct the object, let the load run, then call Stop once; the destructor kills a child
 * that was never stopped.
 */
#include "tests/stress/stand_in_host.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace panelset::stress {

// Both ends are inclusive, and 240 is the last byte of a record. Both lists must cover bytes 0-3,
// where the counter is stored.
std::vector<ByteRange> HostRanges(int record) {
    if (record == 0) return {{0, 5}, {38, 240}};
    return {{0, 10}, {13, 13}, {66, 125}, {128, 240}};
}

// The shifted term separates counters 256 apart, whose products share a low byte. For record 1,
// offset 4, counter 1 gives 131 + 28 + 13 = 172, and counter 257 gives 173.
uint8_t HostByte(int record, uint32_t counter, int offset) {
    return static_cast<uint8_t>(counter * 131u + static_cast<uint32_t>(offset) * 7u +
                                static_cast<uint32_t>(record) * 13u + (counter >> 8));
}

void StampRecord(uint8_t* record, int recordIndex, uint32_t counter) {
    for (const ByteRange& range : HostRanges(recordIndex))
        for (int i = range.First; i <= range.Last; ++i) record[i] = HostByte(recordIndex, counter, i);
    // Must follow the loop, which has just filled these four bytes with the pattern.
    std::memcpy(record, &counter, sizeof counter);  // bytes 0-3 are the host's in both kinds
}

bool StampedCounter(const uint8_t* record, int recordIndex, uint32_t& counter) {
    std::memcpy(&counter, record, sizeof counter);
    // Starts at byte 4 because bytes 0-3 hold the counter itself, not the pattern. The counter is
    // set even when the result is false.
    for (const ByteRange& range : HostRanges(recordIndex))
        for (int i = std::max(range.First, 4); i <= range.Last; ++i)
            if (record[i] != HostByte(recordIndex, counter, i)) return false;
    return true;
}

uint32_t BytesNotStamped(const uint8_t* bytes, int record, uint32_t counter) {
    // Only the host's ranges get filled, so only those may be compared.
    uint8_t stamped[RecordSize];
    StampRecord(stamped, record, counter);
    uint32_t changed = 0;
    for (const ByteRange& range : HostRanges(record))
        for (int i = range.First; i <= range.Last; ++i) changed += bytes[i] != stamped[i];
    return changed;
}

namespace {

bool LockRecord(int fd, int record, short type) {
    // Zeroed as a whole because open-file-description locks require l_pid to be 0.
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    // Each record has its own byte range, so holding one leaves the others free: record 2 locks
    // bytes 482 to 722.
    range.l_start = static_cast<off_t>(record) * RecordSize;
    range.l_len = RecordSize;
    while (fcntl(fd, F_OFD_SETLKW, &range) != 0)
        if (errno != EINTR) return false;
    return true;
}

// One flat array, so that the child can send it through the pipe in a single write. With 252
// records, words 0-251 are the last counters and 252, 253 and 254 the three totals; Stop reads
// them by the same positions.
struct HostTally {
    // The last write of each record, then lost, torn and overwritten bytes.
    std::vector<uint32_t> Words;
    uint32_t& Last(int record) { return Words[record]; }
    uint32_t& Lost() { return Words[Words.size() - 3]; }
    uint32_t& Torn() { return Words[Words.size() - 2]; }
    uint32_t& Overwritten() { return Words[Words.size() - 1]; }
};
constexpr size_t TallyExtraWords = 3;

void CheckPreviousStamp(const uint8_t* bytes, int record, HostTally& tally) {
    if (tally.Last(record) == 0) return;  // the builder's bytes are checked at the end
    uint32_t counter = 0;
    // No single stamp fits: torn. A whole stamp with another counter, say 6 where 7 was written
    // last, means older bytes were put back: lost.
    if (!StampedCounter(bytes, record, counter)) ++tally.Torn();
    else if (counter != tally.Last(record)) ++tally.Lost();
}

// One node of the host rewriting one record whole, as the host does: read
// it, change its own bytes, write it back, all under the record's lock.
bool RewriteRecord(int fd, int record, const struct timespec& hold, HostTally& tally) {
    uint8_t bytes[RecordSize];
    off_t offset = static_cast<off_t>(record) * RecordSize;
    // Taken before the read, so that no process honouring the locks can change the record between
    // the read and the write back.
    if (!LockRecord(fd, record, F_WRLCK)) return false;
    bool ok = pread(fd, bytes, RecordSize, offset) == RecordSize;
    if (ok) {
        if (hold.tv_nsec > 0) nanosleep(&hold, nullptr);  // a slow node: the record stays locked meanwhile
        CheckPreviousStamp(bytes, record, tally);
        StampRecord(bytes, record, tally.Last(record) + 1);
        ok = pwrite(fd, bytes, RecordSize, offset) == RecordSize;
    }
    // Counted only after a full write; the next visit expects exactly this counter.
    if (ok) ++tally.Last(record);
    LockRecord(fd, record, F_UNLCK);
    return ok;
}

// The same without any lock, one pwrite per range of the host's, so that
// PANELSET's bytes are never written by the host.
bool StampRangesUnlocked(int fd, int record, HostTally& tally) {
    uint8_t bytes[RecordSize];
    off_t offset = static_cast<off_t>(record) * RecordSize;
    if (pread(fd, bytes, RecordSize, offset) != RecordSize) return false;
    if (tally.Last(record) != 0) {
        uint32_t changed = BytesNotStamped(bytes, record, tally.Last(record));
        // Bytes are totalled one by one, but a visit adds at most one lost write: four changed
        // bytes add 4 here and 1 below.
        tally.Overwritten() += changed;
        if (changed > 0) ++tally.Lost();
    }
    StampRecord(bytes, record, tally.Last(record) + 1);
    for (const ByteRange& range : HostRanges(record)) {
        // The ranges are inclusive, hence the + 1: {13, 13} is one byte, {66, 125} is 60.
        const size_t length = static_cast<size_t>(range.Last - range.First + 1);
        if (pwrite(fd, bytes + range.First, length, offset + range.First) != static_cast<ssize_t>(length)) return false;
    }
    ++tally.Last(record);
    return true;
}

bool StopAsked(int stopRead) {
    struct pollfd poller {
        stopRead, POLLIN, 0
    };
    // A timeout of 0 makes this a glance, not a wait. A hangup counts too, so the child also stops
    // when the parent is gone.
    return poll(&poller, 1, 0) > 0;
}

// Record 0 is what every update of the node display touches, so the host
// writes it more often than any single node record.
int PickRecord(std::mt19937& random, int recordCount) {
    if (random() % 8 == 0) return 0;
    // Yields 1 to recordCount - 1, so at least two records are needed; with one, the modulo would
    // divide by zero.
    return 1 + static_cast<int>(random() % static_cast<uint32_t>(recordCount - 1));
}

[[noreturn]] void HostMain(const HostOptions& options, int stopRead, int resultWrite) {
    int fd = open(options.NodeInfoPath.c_str(), O_RDWR | O_CLOEXEC);
    HostTally tally{std::vector<uint32_t>(options.RecordCount + TallyExtraWords, 0)};
    std::mt19937 random(options.Seed);
    struct timespec pause {
        // 200 microseconds become 200,000 ns. The value must stay below one second, as nanosleep
        // rejects a larger nanosecond part.
        0, options.PauseMicroseconds * 1000L
    };
    struct timespec hold {
        0, options.HoldMicroseconds * 1000L
    };
    bool failed = fd < 0;
    while (!failed && !StopAsked(stopRead)) {
        const int record = PickRecord(random, options.RecordCount);
        failed = options.Unlocked ? !StampRangesUnlocked(fd, record, tally) : !RewriteRecord(fd, record, hold, tally);
        nanosleep(&pause, nullptr);
    }
    // _exit skips the exit handlers and stdio buffers inherited from the parent. Leaving without a
    // tally makes Stop see an early end of the pipe.
    if (failed) _exit(1);
    ssize_t size = static_cast<ssize_t>(tally.Words.size() * sizeof(uint32_t));
    _exit(write(resultWrite, tally.Words.data(), size) == size ? 0 : 1);
}

}  // namespace

StandInHost::StandInHost(const HostOptions& options) : recordCount_(options.RecordCount) {
    int stop[2], result[2];
    if (pipe2(stop, O_CLOEXEC) != 0 || pipe2(result, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // If the child kept its own copy of this end, it would never see the hangup when the
        // parent dies.
        close(stop[1]);
        close(result[0]);
        HostMain(options, stop[0], result[1]);
    }
    close(stop[0]);
    // With this copy closed, a dead child means end of file for Stop rather than an endless read.
    close(result[1]);
    stopWrite_ = stop[1];
    resultRead_ = result[0];
}

StandInHost::~StandInHost() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (stopWrite_ >= 0) close(stopWrite_);
    if (resultRead_ >= 0) close(resultRead_);
}

HostReport StandInHost::Stop() {
    HostReport report;
    std::vector<uint32_t> words(recordCount_ + TallyExtraWords, 0);
    if (write(stopWrite_, "x", 1) != 1) return report;
    size_t want = words.size() * sizeof(uint32_t), got = 0;
    auto* bytes = reinterpret_cast<char*>(words.data());
    // A pipe may deliver the tally in pieces; 0 means the child ended before sending it all.
    while (got < want) {
        ssize_t n = read(resultRead_, bytes + got, want - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    int status = 0;
    // Reaped only after reading, so that a child blocked on a full pipe can finish first.
    waitpid(pid_, &status, 0);
    // Keeps the destructor from signalling a process id that may since belong to another process.
    pid_ = -1;
    report.Ok = got == want && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    report.LastWrite.assign(words.begin(), words.begin() + recordCount_);
    report.LostWrites = words[recordCount_];
    report.TornRecords = words[recordCount_ + 1];
    report.OverwrittenBytes = words[recordCount_ + 2];
    return report;
}

}  // namespace panelset::stress
