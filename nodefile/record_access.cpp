#include "nodefile/record_access.h"

#include "dos/handle_service.h"
#include "platform/platform.h"
#include "state/failure.h"
#include "state/program_state.h"
#include "state/time_of_day.h"

namespace panelset {

namespace {

RecordAccessState& Access() { return State.RecordAccess; }
uint16_t& NodeInfoHandle() { return State.NodeWork.Handle; }

// Another node holding the file usually lets go within milliseconds: wait
// a little longer after each refusal, with jitter so that nodes that
// collided do not collide again, about two seconds over all the retries.
void WaitBeforeRetry(uint16_t attempt) {
    // The clock is read for the seed at the first wait only, so that a run
    // without a conflict reads no clock; 0 stands for "not seeded yet".
    if (Access().RetrySeed == 0)
        Access().RetrySeed = HundredthsNow() ^ static_cast<uint32_t>(Access().JitterSalt) << 16;
    Access().RetrySeed = Access().RetrySeed * 1103515245u + 12345u;
    uint32_t wait = attempt / 25u + ((Access().RetrySeed >> 16) & 1u);
    uint32_t start = HundredthsNow();
    while ((HundredthsNow() + HundredthsPerDay - start) % HundredthsPerDay < wait) Platform->Idle();
}

// One more refusal in a row: the 101st hands the last ECode to the fatal
// path, with the time the refusals took; a conflict waits before the next.
void CountRefusal() {
    if (Access().RetryCount == 0) Access().FirstRefusal = HundredthsNow();
    if (++Access().RetryCount > RetryLimit) {
        Access().RetryHundredths = (HundredthsNow() + HundredthsPerDay - Access().FirstRefusal) % HundredthsPerDay;
        HandleFatalError();
    }
    if (IsContention(State.CallFailure)) WaitBeforeRetry(Access().RetryCount);
}

// Makes `call`, which returns its ECode, until it succeeds or the refusals
// run out.  The ECode of the call in hand is the run's failure status.
template <typename Call>
void WithRetries(Call call) {
    for (;;) {
        State.CallFailure = call();
        if (!Failed(State.CallFailure)) {
            Access().RetryCount = 0;
            return;
        }
        CountRefusal();
    }
}

void Unlock(uint32_t offset, uint32_t length) { LockRange(NodeInfoHandle(), offset, length, false); }

}  // namespace

void StartRecordAccess(int16_t nodeNumber) {
    Access().RetryCount = 0;
    Access().RetrySeed = 0;
    Access().JitterSalt = static_cast<uint16_t>(nodeNumber);
}

void OpenNodeInfo(uint8_t access) {
    ZName zname;
    MakeZName(State.NodeInfoPath.View(), zname);
    WithRetries([&] {
        NodeInfoHandle() = 0;
        return OpenHandle(zname.View(), static_cast<uint8_t>(State.ShareMode + access), NodeInfoHandle());
    });
}

// Offset 0 means "where the file stands" to the service, so record 0 is
// reached by a rewind first, in every attempt: an attempt that failed after
// moving the file must not send the retry to the wrong record.  For the
// same reason only a first attempt trusts `fileStandsThere`.
uint16_t TransferBytes(TransferDirection direction, uint32_t offset, uint8_t* bytes, uint16_t count,
                       bool fileStandsThere) {
    bool firstAttempt = true;
    uint16_t done = 0;
    WithRetries([&] {
        bool inPlace = fileStandsThere && firstAttempt;
        firstAttempt = false;
        if (offset == 0 && !inPlace) {
            FileFailure rewound = FileSizeAndRewind(NodeInfoHandle()).Failure;
            if (Failed(rewound)) return rewound;
        }
        TransferOutcome outcome = TransferBlock(NodeInfoHandle(), direction, inPlace ? 0 : offset, bytes, count);
        done = outcome.Count;
        return outcome.Failure;
    });
    return done;
}

uint32_t MeasureNodeInfo() {
    uint32_t size = 0;
    WithRetries([&] {
        SizeOutcome outcome = FileSizeAndRewind(NodeInfoHandle());
        size = outcome.Size;
        return outcome.Failure;
    });
    return size;
}

uint16_t TransferRecord(TransferDirection direction, uint32_t offset, uint8_t* image, bool fileStandsThere) {
    return TransferBytes(direction, offset, image, RecordSize, fileStandsThere);
}

void LockRecord(uint32_t offset) { LockBytes(offset, RecordSize); }

void LockBytes(uint32_t offset, uint32_t length) {
    if (Access().HeldLockCount < HeldLockLimit) {
        Access().HeldLockOffsets[Access().HeldLockCount] = offset;
        Access().HeldLockLengths[Access().HeldLockCount++] = length;
    }
    WithRetries([&] {
        FileFailure failure = LockRange(NodeInfoHandle(), offset, length, true);
        // A file that cannot be locked at all is used unlocked.
        if (failure.DosError == DosInvalidFunction) return NoFailure;
        // DOS granted the lock but a device error came with it: let go, or
        // the next attempt would collide with this very lock.
        if (IsDeviceError(failure)) Unlock(offset, length);
        return failure;
    });
}

void ReleaseHeldLocks() {
    while (Access().HeldLockCount > 0) {
        --Access().HeldLockCount;
        Unlock(Access().HeldLockOffsets[Access().HeldLockCount], Access().HeldLockLengths[Access().HeldLockCount]);
    }
}

RetryFacts RetriesOfCallInHand() {
    RetryFacts facts{};
    facts.Attempts = Access().RetryCount > 0 ? Access().RetryCount : 1;
    if (Access().RetryCount > RetryLimit) facts.Hundredths = Access().RetryHundredths;
    return facts;
}

}  // namespace panelset
