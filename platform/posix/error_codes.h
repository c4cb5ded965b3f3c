// How a failed host call reads as a DOS error; a device failure goes
// through the critical-error trap (platform/native/device_trap.h).
#pragma once

#include <cstdint>

namespace panelset::posix {

// What the failing call was doing, which picks the device error number
// that DOS hands to the critical-error handler.
enum class IoKind { Read, Write, Other };

// True when the error is one that DOS reports through int 24h (a failing
// device) rather than as a plain refusal.
bool IsDeviceFailure(int err);

// The DOS error code for an errno that is not a device failure.
uint16_t DosErrorFromErrno(int err);

// The device error number DOS would raise for a device failure.
uint8_t DeviceErrorFor(int err, IoKind kind);

// The outcome of a failed host call as DOS reports it.  A device failure
// fails the call with DosFailedByTrap (as the trap answers "fail") and, while
// the trap is installed, records its device error number.
uint16_t FailedCall(int err, IoKind kind);

}  // namespace panelset::posix
