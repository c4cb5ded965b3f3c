#include "platform/posix/locks.h"

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/control.h"
#include "platform/posix/error_codes.h"
#include "platform/posix/files.h"

namespace panelset::posix {

uint16_t LockRegion(uint16_t handle, uint32_t offset, uint32_t length, bool lock) {
    // The core locks the records before it writes them and unlocks them
    // after the last write.  A signal before the first write (while the
    // run still waits for another program's lock, say) ends the run with
    // nothing written; from the first write on it waits for the unlock
    // (WriteFile holds it).  A read-only handle writes nothing that an
    // interrupt could leave half done.
    const int descriptor = DescriptorOf(handle);
    const bool writable = HandleIsWritable(handle);
    if (!lock) {
        HoldSignalsAtWrites(handle, false);
        ReleaseHeldSignals();
    } else if (writable) {
        HoldSignalsAtWrites(handle, true);
    }
    if (descriptor < 0) return DosInvalidHandle;
    // A length of 0 would mean "to the end of the file" to the host; to DOS
    // it is an empty range.
    if (length == 0) return DosSuccess;
    // A read-only handle can only take a shared lock on this host; it still
    // keeps out every writer's exclusive lock.
    const RangeLock kind = !lock ? RangeLock::Release : writable ? RangeLock::Exclusive : RangeLock::Shared;
    const int refusal = SetRangeLock(descriptor, kind, static_cast<off_t>(offset), static_cast<off_t>(length));
    switch (refusal) {
    case 0: return DosSuccess;
    case EAGAIN:
    case EACCES: return DosLockViolation;
    case EINVAL:
    case ENOLCK:
    case EOPNOTSUPP: return DosInvalidFunction;  // as DOS without SHARE
    default: return FailedCall(refusal, IoKind::Other);
    }
}

}  // namespace panelset::posix
