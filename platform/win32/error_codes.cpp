#include "platform/native/device_trap.h"
#include "platform/win32/backend.h"

namespace panelset::win32 {
namespace {

// Win32 took its first codes from DOS: the handle errors, the device
// errors 19 to 31 (each the critical-error number plus 19), sharing and
// lock violations, and the network range.
constexpr DWORD FirstDeviceError = ERROR_WRITE_PROTECT;  // 19
constexpr DWORD LastDeviceError = ERROR_GEN_FAILURE;     // 31

bool IsDeviceError(DWORD error) {
    if (error >= FirstDeviceError && error <= LastDeviceError) return true;
    switch (error) {
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_IO_DEVICE:
    case ERROR_UNRECOGNIZED_MEDIA:
    case ERROR_MEDIA_CHANGED: return true;
    default: return false;
    }
}

uint8_t DeviceErrorNumber(DWORD error) {
    if (error >= FirstDeviceError && error <= LastDeviceError) return static_cast<uint8_t>(error - FirstDeviceError);
    switch (error) {
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_DEVICE_NOT_CONNECTED: return DeviceNotReady;
    case ERROR_UNRECOGNIZED_MEDIA:
    case ERROR_MEDIA_CHANGED: return DeviceUnknownMedia;
    default: return DeviceGeneralFailure;
    }
}

}  // namespace

uint16_t DosErrorFromWin32(DWORD error) {
    if (error >= 1 && error <= 18) return static_cast<uint16_t>(error);
    if (error >= 32 && error <= 36) return static_cast<uint16_t>(error);
    if (error >= 50 && error <= 88) return static_cast<uint16_t>(error);
    switch (error) {
    case ERROR_INVALID_NAME: return DosFileNotFound;
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return DosPathNotFound;
    case ERROR_NOT_LOCKED: return DosLockViolation;
    // A pipe whose reader has gone: Windows says "being closed", wine "no
    // process on the other end".
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return DosBrokenPipe;
    default: return DosAccessDenied;
    }
}

uint16_t FailedCall(DWORD error) {
    if (!IsDeviceError(error)) return DosErrorFromWin32(error);
    // Windows never asks the user (the process turned its error boxes off),
    // so every device error is failed as the trap would fail it.
    return native::FailedByDevice(DeviceErrorNumber(error));
}

}  // namespace panelset::win32
