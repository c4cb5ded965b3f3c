#include "platform/posix/error_codes.h"

#include <cerrno>

#include "platform/native/device_trap.h"
#include "platform/platform.h"

namespace panelset::posix {

bool IsDeviceFailure(int err) {
    return err == EIO
#ifdef ENOMEDIUM
           || err == ENOMEDIUM
#endif
        ;
}

uint16_t DosErrorFromErrno(int err) {
    switch (err) {
    case ENOENT: return DosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DosPathNotFound;
    case EMFILE:
    case ENFILE: return DosTooManyOpenFiles;
    case EBADF: return DosInvalidHandle;
    case ENOMEM: return DosInsufficientMemory;
    case EAGAIN: return DosLockViolation;
    case EBUSY:
    case ETXTBSY: return DosSharingViolation;
    case EROFS: return DosWriteProtected;
    case EEXIST: return DosFileExists;
    default: return DosAccessDenied;  // EACCES, EPERM, EISDIR and the rest
    }
}

uint8_t DeviceErrorFor(int err, IoKind kind) {
#ifdef ENOMEDIUM
    if (err == ENOMEDIUM) return DeviceNotReady;
#endif
    (void)err;
    switch (kind) {
    case IoKind::Read: return DeviceReadFault;
    case IoKind::Write: return DeviceWriteFault;
    default: return DeviceGeneralFailure;
    }
}

uint16_t FailedCall(int err, IoKind kind) {
    if (!IsDeviceFailure(err)) return DosErrorFromErrno(err);
    // Without the trap DOS would stop and ask the user; nobody is asked here,
    // so the call fails as if the user had answered "fail".
    return native::FailedByDevice(DeviceErrorFor(err, kind));
}

}  // namespace panelset::posix
