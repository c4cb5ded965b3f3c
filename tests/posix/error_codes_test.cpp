/*
 * Checks how host errno values turn into DOS error codes. Plain refusals map straight through
 * FailedCall, while EIO returns DosFailedByTrap and, if a trap is installed, leaves a device code
 * chosen by the IoKind for PendingDeviceError to report. The trap and its recorded code outlive a
 * single call, so the cases install and remove it themselves.
 */
#include "platform/posix/error_codes.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/native/device_trap.h"
#include "platform/platform.h"

namespace panelset::posix {
namespace {

TEST(ErrorCodes, PlainRefusals) {
    struct Case {
        int err;
        uint16_t dos;
    };
    const Case cases[] = {
        {ENOENT, DosFileNotFound},       {ENOTDIR, DosPathNotFound}, {EMFILE, DosTooManyOpenFiles},
        {ENFILE, DosTooManyOpenFiles},   {EACCES, DosAccessDenied},  {EPERM, DosAccessDenied},
        {EROFS, DosWriteProtected},      {EISDIR, DosAccessDenied},  {EBADF, DosInvalidHandle},
        {ENOMEM, DosInsufficientMemory}, {EAGAIN, DosLockViolation}, {EBUSY, DosSharingViolation},
        {ETXTBSY, DosSharingViolation},  {EXDEV, DosAccessDenied},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(IsDeviceFailure(c.err)) << c.err;
        EXPECT_EQ(FailedCall(c.err, IoKind::Other), c.dos) << c.err;
    }
}

TEST(ErrorCodes, DeviceFailureGoesThroughTheTrap) {
    struct Case {
        IoKind kind;
        uint8_t device;
    };
    const Case cases[] = {
        {IoKind::Read, DeviceReadFault},
        {IoKind::Write, DeviceWriteFault},
        {IoKind::Other, DeviceGeneralFailure},
    };
    for (const auto& c : cases) {
        // Installed afresh for each kind, so the zero checked next proves that the code of the
        // round before is gone: the write case doesn't start with DeviceReadFault still pending.
        native::InstallDeviceTrap();
        EXPECT_EQ(native::PendingDeviceError(), 0);
        EXPECT_EQ(FailedCall(EIO, c.kind), DosFailedByTrap);
        EXPECT_EQ(native::PendingDeviceError(), c.device);
        native::RemoveDeviceTrap();
    }
    // Installing clears what the last call recorded; without the trap the
    // call still fails, and nothing is recorded.
    native::InstallDeviceTrap();
    native::RemoveDeviceTrap();
    EXPECT_EQ(FailedCall(EIO, IoKind::Read), DosFailedByTrap);
    EXPECT_EQ(native::PendingDeviceError(), 0);
}

}  // namespace
}  // namespace panelset::posix
