// A stand-in for the host's running nodes: a separate process that keeps
// rewriting the bytes of NODEINFO.DAT that belong to the host, record by
// record, under the same record locks a node on this machine takes.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace panelset::stress {

constexpr int RecordSize = 241;

// The host's byte ranges [first, last] of a record: everything PANELSET
// does not interpret, except the unused tails of the two text slots.
struct ByteRange {
    int First, Last;
};
std::vector<ByteRange> HostRanges(int record);

// The host stamps every one of its bytes from a per-record counter, so the
// final file tells which write of the host's survived (the counter's four
// bytes lead the record) and whether a record mixes two writes.
uint8_t HostByte(int record, uint32_t counter, int offset);
void StampRecord(uint8_t* record, int recordIndex, uint32_t counter);
// The counter whose stamp the record carries, or nothing when its host
// bytes match no single stamp (a torn record, or bytes never stamped).
bool StampedCounter(const uint8_t* record, int recordIndex, uint32_t& counter);

// How many of the host's bytes of a record do not hold this stamp.
uint32_t BytesNotStamped(const uint8_t* record, int recordIndex, uint32_t counter);

struct HostOptions {
    std::string NodeInfoPath;
    int RecordCount = 0;          // record 0 and the node records
    int PauseMicroseconds = 200;  // between two rewrites
    int HoldMicroseconds = 0;     // how long a rewrite keeps its record locked
    uint32_t Seed = 1;
    // A host node that takes no locks, as a DOS node under DOSBox: it
    // writes each of its byte ranges on its own, never PANELSET's bytes,
    // so that any of its bytes found changed was overwritten by someone else.
    bool Unlocked = false;
};

// What the host saw.  Each rewrite first checks that the record still holds
// the host's previous stamp, so a write of the host's that someone else
// overwrote with stale bytes is counted even when a later one repaired it.
struct HostReport {
    bool Ok = false;                  // the host ran and reported
    std::vector<uint32_t> LastWrite;  // per record; 0: never written by the host
    uint32_t LostWrites = 0, TornRecords = 0;
    uint32_t OverwrittenBytes = 0;  // host bytes found changed before its next write (unlocked host)
};

class StandInHost {
public:
    // Forks the host process; call before any thread is started.
    explicit StandInHost(const HostOptions& options);
    ~StandInHost();
    HostReport Stop();

private:
    pid_t pid_ = -1;
    int stopWrite_ = -1;
    int resultRead_ = -1;
    int recordCount_ = 0;
};

}  // namespace panelset::stress
