// The one fatal path: screen report on rows 20-23, the PANELSET.ERR entry,
// a closing message and a timed end.
#pragma once

#include <cstdint>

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

// Direct entry: the caller has set ErrorText or left ECode.
[[noreturn]] void HandleFatalError();

// Trapped entry.  While the trap is armed this enters the handler and does
// not return; once Terminate has disarmed it, the failure is ignored and the
// call returns so that the failing operation can give up quietly.
void RaiseFailure(int16_t failureNumber);

void ArmFailureTrap();
void DisarmFailureTrap();

}  // namespace panelset
