/*
 * Imitates the critical-error trap with two globals. FailedByDevice records a number only while
 * the trap is installed; removal keeps that number readable, and the next install clears it.
 */
#include "platform/native/device_trap.h"

#include "platform/platform.h"

namespace panelset::native {
namespace {

bool TrapInstalled = false;
uint8_t RecordedDeviceError = 0;

}  // namespace

void InstallDeviceTrap() {
    TrapInstalled = true;
    RecordedDeviceError = 0;
}

void RemoveDeviceTrap() { TrapInstalled = false; }

uint8_t PendingDeviceError() { return RecordedDeviceError; }

uint16_t FailedByDevice(uint8_t deviceError) {
    if (TrapInstalled) RecordedDeviceError = deviceError;
    return DosFailedByTrap;
}

}  // namespace panelset::native
