#include "nodefile/record_access.h"

#include "dos/handle_service.h"
#include "platform/platform.h"
#include "state/failure.h"
#include "state/program_state.h"
#include "state/time_of_day.h"

namespace panelset {

namespace {

constexpr int16_t ECodeNoLocking = RefusalECode(DosInvalidFunction);

RecordAccessState& Access() { return State.RecordAccess; }

// Another node holding the file usually lets go within milliseconds: wait
// a little longer after each refusal, with jitter so that nodes that
// collided do not collide again, about two seconds over all the retries.
void WaitBeforeRetry(uint16_t attempt) {
    // The clock is read for the seed at the first wait only, so that a run
    // without a conflict reads no clock; 0 stands for "not seeded yet".
    if (Access().RetrySeed == 0)
        Access().RetrySeed = HundredthsNow() ^ static_cast<uint32_t>(State.Request.NodeNumber) << 16;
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
    if (IsContention(State.ECode)) WaitBeforeRetry(Access().RetryCount);
}

// Makes `call` until it succeeds or the refusals run out.
template <typename Call>
void WithRetries(Call call) {
    for (;;) {
        call();
        if (State.ECode == 0) {
            Access().RetryCount = 0;
            return;
        }
        CountRefusal();
    }
}

void Unlock(uint32_t offset, uint32_t length) {
    int16_t ignored = 0;
    LockRange(State.FileHandle, offset, length, false, ignored);
}

}  // namespace

void StartRecordAccess() {
    Access().RetryCount = 0;
    Access().RetrySeed = 0;
}

void OpenNodeInfo(uint16_t access) {
    WithRetries([access] {
        ZName zname;
        MakeZName(State.NodeInfoPath.View(), zname);
        State.FileOp = access;
        State.OpenMode = static_cast<uint16_t>(State.ShareMode + access);
        State.FileAttributes = 0;
        State.FileHandle = 0;
        State.ECode = 0;
        OpenCloseFile(State.FileOp, zname.View(), State.OpenMode, State.FileAttributes, State.FileHandle, State.ECode);
    });
}

// Offset 0 means "where the file stands" to the service, so record 0 is
// reached by a rewind first, in every attempt: an attempt that failed after
// moving the file must not send the retry to the wrong record.  For the
// same reason only a first attempt trusts `fileStandsThere`.
uint16_t TransferBytes(uint16_t fileOp, uint32_t offset, uint8_t* bytes, uint16_t count, bool fileStandsThere) {
    bool firstAttempt = true;
    WithRetries([&] {
        bool inPlace = fileStandsThere && firstAttempt;
        firstAttempt = false;
        if (offset == 0 && !inPlace) {
            FileSizeAndRewind(State.FileHandle, State.FileSize, State.ECode);
            if (State.ECode != 0) return;
        }
        State.FileOp = fileOp;
        State.TransferOffset = inPlace ? 0 : offset;
        State.BufferAddress = bytes;
        State.TransferCount = count;
        TransferBlock(State.FileHandle, State.FileOp, State.TransferOffset, State.BufferAddress, State.TransferCount,
                      State.ECode);
    });
    return State.TransferCount;
}

void MeasureNodeInfo() {
    WithRetries([] { FileSizeAndRewind(State.FileHandle, State.FileSize, State.ECode); });
}

uint16_t TransferRecord(uint16_t fileOp, uint32_t offset, uint8_t* image, bool fileStandsThere) {
    return TransferBytes(fileOp, offset, image, RecordSize, fileStandsThere);
}

void LockRecord(uint32_t offset) { LockBytes(offset, RecordSize); }

void LockBytes(uint32_t offset, uint32_t length) {
    if (Access().HeldLockCount < HeldLockLimit) {
        Access().HeldLockOffsets[Access().HeldLockCount] = offset;
        Access().HeldLockLengths[Access().HeldLockCount++] = length;
    }
    WithRetries([&] {
        LockRange(State.FileHandle, offset, length, true, State.ECode);
        if (State.ECode == ECodeNoLocking) {
            State.ECode = 0;
        } else if (IsDeviceError(State.ECode)) {
            // DOS granted the lock but a device error came with it: let go,
            // or the next attempt would collide with this very lock.
            Unlock(offset, length);
        }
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
