#include "platform/posix/locks.h"

#include <cerrno>
#include <fcntl.h>

#include "platform/platform.h"
#include "platform/posix/control.h"
#include "platform/posix/error_codes.h"
#include "platform/posix/files.h"

namespace panelset::posix {

uint16_t LockRegion(uint16_t handle, uint32_t offset, uint32_t length, bool lock) {
    // The core locks the records before it writes them and unlocks them
    // after the last write; a signal in between waits for the unlock.  A
    // read-only handle writes nothing that an interrupt could leave half
    // done, so its locks hold nothing back.
    const int descriptor = DescriptorOf(handle);
    const bool writable = HandleIsWritable(handle);
    if (!lock) ReleaseHeldSignals();
    else if (writable) HoldSignalsForRecordUpdate();
    if (descriptor < 0) return DosInvalidHandle;
    // A length of 0 would mean "to the end of the file" to the host; to DOS
    // it is an empty range.
    if (length == 0) return DosSuccess;
    struct flock range {};
    // A read-only handle can only take a shared lock on this host; it still
    // keeps out every writer's exclusive lock.
    range.l_type = !lock ? F_UNLCK : writable ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(offset);
    range.l_len = static_cast<off_t>(length);
    if (fcntl(descriptor, F_OFD_SETLK, &range) == 0) return DosSuccess;
    switch (errno) {
    case EAGAIN:
    case EACCES: return DosLockViolation;
    case EINVAL:
    case ENOLCK:
    case EOPNOTSUPP: return DosInvalidFunction;  // as DOS without SHARE
    default: return FailedCall(errno, IoKind::Other);
    }
}

}  // namespace panelset::posix
