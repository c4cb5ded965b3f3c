/*
 * Checks how errno values become DOS errors: plain refusals map straight to a code, while a device
 * failure gives DosFailedByTrap and leaves its device number with the trap, if one is installed.
 */
#include "platform/posix/errno_map.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace panelset::posix {
namespace {

TEST(ErrnoMap, PlainRefusals) {
    struct Case { int err; uint16_t dos; };
    // EACCES, EPERM, EISDIR and EXDEV have no case of their own in DosErrorFromErrno and reach its
    // default, DosAccessDenied.
    const Case cases[] = {
        {ENOENT, DosFileNotFound},     {ENOTDIR, DosPathNotFound},     {EMFILE, DosTooManyOpenFiles},
        {ENFILE, DosTooManyOpenFiles}, {EACCES, DosAccessDenied},      {EPERM, DosAccessDenied},
        {EROFS, DosWriteProtected},    {EISDIR, DosAccessDenied},      {EBADF, DosInvalidHandle},
        {ENOMEM, DosInsufficientMemory}, {EAGAIN, DosLockViolation},   {EBUSY, DosSharingViolation},
        {ETXTBSY, DosSharingViolation}, {EXDEV, DosAccessDenied},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(IsDeviceFailure(c.err)) << c.err;
        EXPECT_EQ(FailedCall(c.err, IoKind::Other), c.dos) << c.err;
    }
}

TEST(ErrnoMap, DeviceFailureGoesThroughTheTrap) {
    struct Case { IoKind kind; uint8_t device; };
    const Case cases[] = {
        {IoKind::Read, DeviceReadFault}, {IoKind::Write, DeviceWriteFault}, {IoKind::Other, DeviceGeneralFailure},
    };
    // The same EIO is used each time, so only the kind of call can account for the different
    // device numbers. Installing the trap anew clears the number left by the previous turn.
    for (const auto& c : cases) {
        InstallDeviceTrap();
        EXPECT_EQ(PendingDeviceError(), 0);
        EXPECT_EQ(FailedCall(EIO, c.kind), DosFailedByTrap);
        EXPECT_EQ(PendingDeviceError(), c.device);
        RemoveDeviceTrap();
    }
    // Installing clears what the last call recorded; without the trap the
    // call still fails, and nothing is recorded.
    InstallDeviceTrap();
    RemoveDeviceTrap();
    // The returned code is the same with or without the trap; only the pending number tells the
    // two apart.
    EXPECT_EQ(FailedCall(EIO, IoKind::Read), DosFailedByTrap);
    EXPECT_EQ(PendingDeviceError(), 0);
}

}  // namespace
}  // namespace panelset::posix
