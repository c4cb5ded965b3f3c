// A fault-injecting layer: forwards every call to another PlatformOps table
// and makes chosen calls fail, so that the core's handling of refusals,
// device errors and short transfers can be driven call by call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace panelset::faulty {

// The DOS file services that can be made to fail.  Create stands for every
// call that may make a file: create, create new and open for appending.
enum class Op : uint8_t {
    Open,
    Create,
    Close,
    Read,
    Write,
    Seek,
    Lock,
    CurrentDirectory,
    FindFirst,
    FindNext,
    StandardOutput,
    FlushStandardOutput,
    Count
};

enum class FaultKind : uint8_t {
    DosError,                 // the call is not made; it returns the code
    DeviceError,              // the call is not made; it returns 83 and records the number
    DeviceErrorAfterSuccess,  // the call is made and succeeds, yet a number is recorded
    ShortTransfer,            // a read or write moves at most Value bytes and succeeds
};

struct Outcome {
    FaultKind Kind;
    uint16_t Value;  // DOS error code, device error number or byte count
};
constexpr Outcome DosError(uint16_t code) { return {FaultKind::DosError, code}; }
constexpr Outcome DeviceError(uint8_t number) { return {FaultKind::DeviceError, number}; }
constexpr Outcome DeviceErrorAfterSuccess(uint8_t number) { return {FaultKind::DeviceErrorAfterSuccess, number}; }
constexpr Outcome ShortTransfer(uint16_t bytes) { return {FaultKind::ShortTransfer, bytes}; }

struct Fault {
    Op Operation;
    Outcome Result;
    // The calls that fail, counted among the calls this fault matches since
    // it was added: calls FirstCall to FirstCall + Times - 1 (1-based).
    // Times 0 fails every matching call from FirstCall on.
    uint32_t FirstCall = 1;
    uint32_t Times = 1;
    // Only calls on a file whose name ends with this (any case); for a
    // handle, the name it was opened or created with; for a find, its
    // pattern.  Empty matches every call.
    std::string File;
};

// Puts the layer over `inner`, clears every fault and counter, and makes the
// layer's table the one in force.
void InstallOver(const PlatformOps* inner);
const PlatformOps* Table();

void AddFault(Fault fault);
// The `nth` matching call (1-based, from now on) fails.
void FailCall(Op op, uint32_t nth, Outcome outcome, std::string_view file = {});
// The next `count` matching calls fail.
void FailNextCalls(Op op, uint32_t count, Outcome outcome, std::string_view file = {});
void ClearFaults();
// Runs `action` just before the `nth` matching call is passed on (or
// failed): another program's move at an exact point of the run, such as a
// host node writing the file between PANELSET's read and its write.
void OnCall(Op op, uint32_t nth, std::function<void()> action, std::string_view file = {});

uint32_t Calls(Op op);
uint32_t InjectedFailures(Op op);
// Device errors injected while no trap was installed: DOS would have asked
// the user "Abort, Retry, Fail?".
uint32_t UntrappedDeviceErrors();
// Unlock calls refused before they reached the table below: their ranges
// stay locked there, so a close that follows still holds them.
uint32_t RefusedUnlocks();

}  // namespace panelset::faulty
