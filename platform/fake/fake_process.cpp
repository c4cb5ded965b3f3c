// The command tail, the environment block, the DOS version, the
// critical-error trap and the end of the process.
#include <string>
#include <utility>

#include "platform/fake/fake_machine.h"
#include "platform/fake/fake_process.h"

namespace panelset::fake {
namespace detail {

// Plays the DOS surroundings of a process. The functions whose names start with Fake are reached
// by the program through the platform table, and the ones after the detail namespace let a test
// prepare the machine and read back what happened. Both sides meet only in the Machine, so a reset
// clears whatever was set or recorded. A device error is armed by the test, taken once by a
// service through TakeArmedDeviceError, raised here, and then read by the program through
// FakePendingDeviceError.
uint16_t RaiseCriticalError(uint8_t deviceError) {
    // The caller gets the same result either way; only with the trap in place can the program
    // learn the device code. A later error overwrites an earlier one.
    if (M().TrapInstalled) M().PendingDeviceError = deviceError;
    else ++M().UntrappedCriticalErrors;
    return DosFailedByTrap;
}

bool TakeArmedDeviceError(uint16_t* result) {
    if (!M().DeviceErrorArmed) return false;
    // Disarmed before raising, so one arming affects one call.
    M().DeviceErrorArmed = false;
    *result = RaiseCriticalError(M().ArmedDeviceError);
    // When the armed call is to succeed, the error is still raised and `result` still written, but
    // false tells the caller to carry on. The return value must therefore be checked before
    // `result` is used.
    return !M().ArmedCallSucceeds;
}

// Held until the flush, as a host backend holds them, so that a run that
// forgets the flush shows it in a missing line.
uint16_t FakeWriteStandardOutput(const uint8_t* line, uint16_t length) {
    // Built from pointer and length, so the line needs no terminator and may contain NUL bytes.
    M().HeldOutputLines.emplace_back(reinterpret_cast<const char*>(line), length);
    return DosSuccess;
}

uint16_t FakeFlushStandardOutput() {
    ++M().OutputFlushes;
    for (std::string& line : M().HeldOutputLines) M().OutputLines.push_back(std::move(line));
    // The moved-from strings are still elements of the list; without this the next flush would
    // deliver them again.
    M().HeldOutputLines.clear();
    return DosSuccess;
}

// Lets a caller fetch a long argument in pieces: `length` is what remains from `from`, not what
// was copied. For "ABCDEF" with from 2 and capacity 3, the buffer gets "CDE" and length is 4, so
// one more byte waits at from 5. No terminator is written.
bool FakeGetArgument(uint32_t index, uint32_t from, uint8_t* buffer, uint16_t capacity, uint32_t* length,
                     uint16_t* replaced) {
    if (index >= M().Arguments.size()) return false;
    const std::string& text = M().Arguments[index];
    // A start past the end is clamped, giving true with length 0; false is kept for an argument
    // that does not exist.
    const size_t start = from < text.size() ? from : text.size();
    const size_t copied = text.size() - start < capacity ? text.size() - start : capacity;
    *length = static_cast<uint32_t>(text.size() - start);
    *replaced = 0;
    for (size_t i = 0; i < copied; ++i) buffer[i] = static_cast<uint8_t>(text[start + i]);
    return true;
}

std::string_view FakeHostText(uint8_t kind) {
    return kind == HostTextManual ? "The manual: the fake's own.\n" : "Drives: the fake's own.\n\n";
}

void FakeNoteReplacedCharacters(std::string_view option, uint16_t count) {
    M().ReplacedCharacterNotes.push_back(std::string(option) + ": " + std::to_string(count));
}

void FakeGetDosVersion(uint8_t* major, uint8_t* minor) {
    *major = M().DosMajor;
    *minor = M().DosMinor;
}

uint8_t FakeEnvironmentByte(uint16_t offset) {
    const std::string& block = M().EnvironmentBlock;
    // Reading past the block gives 0, so a scan for the terminator ends even when a raw block
    // lacks one.
    return offset < block.size() ? static_cast<uint8_t>(block[offset]) : 0;
}

void FakeInstallDeviceTrap() {
    M().TrapInstalled = true;
    ++M().TrapInstalls;
    // Only installing clears the old error. Removing the trap leaves it, so it can still be asked
    // for afterwards.
    M().PendingDeviceError = 0;
}

void FakeRemoveDeviceTrap() { M().TrapInstalled = false; }
uint8_t FakePendingDeviceError() { return M().PendingDeviceError; }

uint16_t FakeGetCommandTail(uint8_t* buffer, uint16_t capacity) {
    const std::string& tail = M().CommandTail;
    // The length 2 is needed: without it the string would end at its NUL and only the carriage
    // return would be searched for.
    size_t length = tail.find_first_of(std::string("\r\0", 2));
    if (length == std::string::npos) length = tail.size();
    for (size_t i = 0; i < length && i < capacity; ++i) buffer[i] = static_cast<uint8_t>(tail[i]);
    // The whole length, even when less was copied: "/A X\rZ" with capacity 3 copies "/A " and
    // returns 4.
    return static_cast<uint16_t>(length);
}

[[noreturn]] void FakeExitProcess(uint8_t code) {
    ++M().ExitCalls;
    M().LastExitCode = code;
    // Must not return to the program, so the throw unwinds to RunWithFake or ExitCodeOf. The exit
    // is recorded first.
    throw FakeExit{code};
}

void FakeExplainFailure(const FailureFacts* facts) {
    Explanation recorded{*facts, std::string(facts->DosName), std::string(facts->Text)};
    // The test reads this after the call is over, so the name and text were copied above and the
    // borrowed fields are emptied. Option and Value are not kept.
    recorded.Facts.DosName = {};
    recorded.Facts.Text = {};
    recorded.Facts.Option = {};
    recorded.Facts.Value = {};
    M().Explanations.push_back(std::move(recorded));
}

void FakeExplainErrorLog(const ErrorLogFacts* facts) {
    ErrorLogExplanation recorded{*facts, std::string(facts->DosName)};
    recorded.Facts.DosName = {};
    M().ErrorLogExplanations.push_back(std::move(recorded));
}

uint8_t* FakeNodeFileArea(uint32_t size) {
    if (!M().NodeFileAreaGiven) return nullptr;
    // Zeroed on each call, and may reallocate, so a pointer from an earlier call must not be used
    // again.
    M().NodeFileArea.assign(size, 0);
    return M().NodeFileArea.data();
}

}  // namespace detail

using namespace detail;

void WithholdNodeFileArea() { M().NodeFileAreaGiven = false; }

void SetCommandTail(std::string_view bytes) { M().CommandTail.assign(bytes.data(), bytes.size()); }

void SetArguments(const std::vector<std::string>& arguments) { M().Arguments = arguments; }
const std::vector<std::string>& ReplacedCharacterNotes() { return M().ReplacedCharacterNotes; }

void SetEnvironment(std::initializer_list<std::string_view> strings) {
    std::string block;
    for (std::string_view s : strings) {
        block.append(s.data(), s.size());
        block += '\0';
    }
    // The extra NUL ends the list: "A=1" and "B=2" become A=1, NUL, B=2, NUL, NUL.
    block += '\0';
    M().EnvironmentBlock = block;
}

// Stored as given, with no terminators added.
void SetEnvironmentBlock(std::string_view rawBlock) { M().EnvironmentBlock.assign(rawBlock.data(), rawBlock.size()); }

void SetDosVersion(uint8_t major, uint8_t minor) {
    M().DosMajor = major;
    M().DosMinor = minor;
}

// Holds one error at a time: arming again replaces it, and it waits until a call takes it or the
// machine is reset.
void RaiseDeviceErrorOnNextCall(uint8_t deviceError, bool callSucceeds) {
    M().DeviceErrorArmed = true;
    M().ArmedDeviceError = deviceError;
    M().ArmedCallSucceeds = callSucceeds;
}

bool DeviceTrapInstalled() { return M().TrapInstalled; }
int DeviceTrapInstalls() { return M().TrapInstalls; }
int UntrappedCriticalErrors() { return M().UntrappedCriticalErrors; }
int ExitCalls() { return M().ExitCalls; }
int LastExitCode() { return M().LastExitCode; }
const std::vector<std::string>& StandardOutputLines() { return M().OutputLines; }
const std::vector<Explanation>& Explanations() { return M().Explanations; }
const std::vector<ErrorLogExplanation>& ErrorLogExplanations() { return M().ErrorLogExplanations; }
std::size_t HeldStandardOutputLines() { return M().HeldOutputLines.size(); }
int StandardOutputFlushes() { return M().OutputFlushes; }

}  // namespace panelset::fake
