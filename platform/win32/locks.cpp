// Byte-range locks of int 21h 5Ch over LockFileEx, and the bounds of the
// record update that a user's Ctrl-C must not cut in two.
#include <array>

#include "platform/win32/backend.h"

namespace panelset::win32 {
namespace {

struct HeldRange {
    HANDLE File;
    uint32_t Offset;
    uint32_t Length;
    bool InUse;
};

// The file whose records an update has locked: its first write begins
// the part that Ctrl-C must not cut in two.
HANDLE UpdateFile = INVALID_HANDLE_VALUE;

// The update holds two records at most; a few more slots cost nothing.
std::array<HeldRange, 8> Held{};

void NoteHeld(HANDLE file, uint32_t offset, uint32_t length) {
    for (HeldRange& range : Held) {
        if (range.InUse) continue;
        range = {file, offset, length, true};
        return;
    }
}

void NoteReleased(HANDLE file, uint32_t offset, uint32_t length) {
    for (HeldRange& range : Held)
        if (range.InUse && range.File == file && range.Offset == offset && range.Length == length) {
            range.InUse = false;
            return;
        }
}

bool AnyHeld() {
    for (const HeldRange& range : Held)
        if (range.InUse) return true;
    return false;
}

uint16_t LockFailure(DWORD error) {
    switch (error) {
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION:
    case ERROR_NOT_LOCKED: return DosLockViolation;
    // A file system without locks: the caller goes on unlocked, as under DOS
    // without SHARE.
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return DosInvalidFunction;
    default: return FailedCall(error);
    }
}

// A reader takes a shared lock: it keeps out a writer's exclusive lock
// but not another reader.
uint16_t Lock(HANDLE file, uint32_t offset, uint32_t length, bool exclusive) {
    OVERLAPPED at{};
    at.Offset = offset;
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!LockFileEx(file, flags, 0, length, 0, &at)) return LockFailure(GetLastError());
    NoteHeld(file, offset, length);
    return DosSuccess;
}

uint16_t Unlock(HANDLE file, uint32_t offset, uint32_t length) {
    OVERLAPPED at{};
    at.Offset = offset;
    // Counted as released even when Windows refuses: the core does not
    // unlock a range twice, and a range kept here would hold off a Ctrl-C
    // for the rest of the run.
    NoteReleased(file, offset, length);
    if (!UnlockFileEx(file, 0, length, 0, &at)) return LockFailure(GetLastError());
    return DosSuccess;
}

}  // namespace

uint16_t LockRegion(uint16_t handle, uint32_t offset, uint32_t length, bool lock) {
    const HANDLE file = HostHandleOf(handle);
    uint16_t result = DosInvalidHandle;
    // DOS locks nothing for an empty range; Windows would refuse to unlock it.
    if (file != INVALID_HANDLE_VALUE && length == 0) result = DosSuccess;
    else if (file != INVALID_HANDLE_VALUE)
        result = lock ? Lock(file, offset, length, HandleIsWritable(handle)) : Unlock(file, offset, length);
    // The update is under way from the first write through a handle whose
    // records are locked (or cannot be locked at all, when the core goes
    // on unlocked) until an unlock leaves nothing locked; where nothing can
    // be locked that is the first unlock, which the core makes only after
    // its last write.  While the core merely waits for another program's
    // lock nothing is changed yet, and Ctrl-C ends the run there and then.
    if (lock && HandleIsWritable(handle) && (result == DosSuccess || result == DosInvalidFunction)) UpdateFile = file;
    if (!lock && !AnyHeld()) {
        UpdateFile = INVALID_HANDLE_VALUE;
        EndRecordUpdate();
    }
    return result;
}

void NoteRecordWrite(uint16_t handle) {
    if (UpdateFile != INVALID_HANDLE_VALUE && HostHandleOf(handle) == UpdateFile) BeginRecordUpdate();
}

}  // namespace panelset::win32
