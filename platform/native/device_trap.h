// The critical-error trap of a host program.  The host never asks its user
// "Abort, Retry, Fail?": a call that a device failed fails as if the trap
// had answered "fail", and while the trap is installed it leaves the
// device error number behind, as DOS's handler would see it.
#pragma once

#include <cstdint>

namespace panelset::native {

void InstallDeviceTrap();
void RemoveDeviceTrap();
uint8_t PendingDeviceError();  // 0 when none was recorded

// The outcome of a call that the device numbered `deviceError` failed:
// DosFailedByTrap, with the number recorded while the trap is installed.
uint16_t FailedByDevice(uint8_t deviceError);

}  // namespace panelset::native
