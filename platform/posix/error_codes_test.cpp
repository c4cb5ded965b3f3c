/*
 * Checks how errno values turn into DOS error codes. Ordinary refusals map straight to a code,
 * while EIO goes through the device trap, which records a device code for the kind of transfer
 * that failed. The trap's record outlives a single call, so the second test installs and removes
 * the trap around each case.
 */
#include "platform/posix/error_codes.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/host/device_trap.h"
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
        // EIO comes back as DosFailedByTrap whatever the kind of transfer, so an errno wrongly
        // counted as a device failure would lose its own code.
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
        host::InstallDeviceTrap();
        // Zero here proves that the code read after the call comes from this case and not from the
        // one before it.
        EXPECT_EQ(host::PendingDeviceError(), 0);
        EXPECT_EQ(FailedCall(EIO, c.kind), DosFailedByTrap);
        EXPECT_EQ(host::PendingDeviceError(), c.device);
        host::RemoveDeviceTrap();
    }
    // Installing clears what the last call recorded; without the trap the
    // call still fails, and nothing is recorded.
    host::InstallDeviceTrap();
    host::RemoveDeviceTrap();
    EXPECT_EQ(FailedCall(EIO, IoKind::Read), DosFailedByTrap);
    EXPECT_EQ(host::PendingDeviceError(), 0);
}

}  // namespace
}  // namespace panelset::posix
