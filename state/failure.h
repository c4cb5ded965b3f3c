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

// The ECode of a file call tells the caller what became of it:
//   0           success
//   256 + n     DOS refused the call with error n
//   1 .. 12     DOS said yes, but the critical-error trap recorded this
//               device error during the call
constexpr int16_t RefusalECodeBase = 256;

constexpr int16_t RefusalECode(uint16_t dosError) { return static_cast<int16_t>(RefusalECodeBase + (dosError & 0xFF)); }
constexpr bool IsRefusal(int16_t eCode) { return eCode >= RefusalECodeBase; }
constexpr bool IsDeviceError(int16_t eCode) { return eCode > 0 && eCode < RefusalECodeBase; }
// The DOS error of a refusal.
constexpr uint16_t RefusedDosError(int16_t eCode) { return static_cast<uint16_t>(eCode - RefusalECodeBase); }

// Another program holds the file or the record: worth waiting for.
constexpr bool IsContention(int16_t eCode) {
    return eCode == RefusalECode(DosSharingViolation) || eCode == RefusalECode(DosLockViolation);
}

// Direct entry: the caller has set ErrorText or left ECode.
[[noreturn]] void HandleFatalError();

// Trapped entry.  While the trap is armed this enters the handler and does
// not return; once Terminate has disarmed it, the failure is ignored and the
// call returns so that the failing operation can give up quietly.
void RaiseFailure(int16_t failureNumber);

}  // namespace panelset
