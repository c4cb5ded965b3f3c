// The words every layer of the core uses for a run that goes wrong: the
// numbers of the trapped failures, the ECode that reports a file call, and
// the two entries to the fatal handler.  Declarations only: the handler
// itself (errors/fatal_error.cpp) sits above most of the core, where it can
// reach the screen, the error log and the orderly end, while the code that
// meets a failure sits on every layer below it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace panelset {

// Numbers of the trapped failures of the text-file, text and number operations.
enum FailureNumber : int16_t {
    FailureNone = 0,
    FailureOverflow = 6,
    FailureOutOfMemory = 7,
    FailureOutOfTextSpace = 14,
    FailureFileNotFound = 53,
    FailureDeviceIo = 57,
    FailureDiskFull = 61,
    FailureReadPastEnd = 62,
    FailureBadFileName = 64,
    FailureTooManyFiles = 67,
    FailureDeviceUnavailable = 68,
    FailurePermissionDenied = 70,
    FailureDiskNotReady = 71,
    FailureDiskMedia = 72,
    FailureAccessError = 75,
    FailurePathNotFound = 76,
};

// The ECode that the screen and the log show for a file call:
//   0           success
//   256 + n     DOS refused the call with error n
//   1 .. 12     DOS said yes, but the critical-error trap recorded this
//               device error during the call
constexpr int16_t RefusalECodeBase = 256;

constexpr int16_t RefusalECode(uint16_t dosError) { return static_cast<int16_t>(RefusalECodeBase + (dosError & 0xFF)); }
constexpr int16_t ECodeOf(FileFailure failure) {
    return failure.DosError != DosSuccess ? RefusalECode(failure.DosError) : failure.DeviceError;
}

constexpr FileFailure NoFailure{};
constexpr FileFailure Refused(uint16_t dosError) { return {dosError, 0}; }
constexpr bool Failed(FileFailure failure) { return failure.DosError != DosSuccess || failure.DeviceError != 0; }
// DOS said yes, but a device error came with it.
constexpr bool IsDeviceError(FileFailure failure) { return failure.DosError == DosSuccess && failure.DeviceError != 0; }

// Another program holds the file or the record: worth waiting for.
constexpr bool IsContention(FileFailure failure) {
    return failure.DosError == DosSharingViolation || failure.DosError == DosLockViolation;
}

// Direct entry: the caller has set ErrorText or left CallFailure.
[[noreturn]] void HandleFatalError();

// Trapped entry.  While the trap is armed this enters the handler and does
// not return; once Terminate has disarmed it, the failure is ignored and the
// call returns so that the failing operation can give up quietly.
void RaiseFailure(int16_t failureNumber);

}  // namespace panelset
