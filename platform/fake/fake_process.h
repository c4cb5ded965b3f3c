// The fake machine's process services: the command tail, the environment,
// the DOS version, the critical-error trap and the process end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace panelset::fake {

// ExitProcess ends a run inside a test by throwing this.
struct FakeExit {
    int Code;
};
// Thrown when a run polls the clock far longer than any pause could last.
struct FakeRunaway {};

// The raw bytes after the program name, as DOS keeps them (a CR ends them).
void SetCommandTail(std::string_view bytes);

// The host's own command line (FakeHostOps): each argument's bytes, taken
// as code page 437 with nothing replaced.
void SetArguments(const std::vector<std::string>& arguments);
// The notes the run gave of characters stored as "?", one "option: count" each.
const std::vector<std::string>& ReplacedCharacterNotes();

// The environment block: one "NAME=value" string each.
void SetEnvironment(std::initializer_list<std::string_view> strings);
void SetEnvironmentBlock(std::string_view rawBlock);  // bytes as they stand

void SetDosVersion(uint8_t major, uint8_t minor);
// No room for a whole NODEINFO.DAT, as under DOS: the list reads it a node
// at a time.
void WithholdNodeFileArea();

// The next DOS file call (open, create, close, read, write, seek, lock,
// current directory, find) meets a critical error with this number.  DOS
// fails the call with 83 when the trap is installed; with `callSucceeds`
// the call goes through and only the number is recorded.
void RaiseDeviceErrorOnNextCall(uint8_t deviceError, bool callSucceeds = false);
bool DeviceTrapInstalled();
int DeviceTrapInstalls();
// Critical errors that met no installed trap: DOS would have stopped and
// asked the user "Abort, Retry, Fail?".
int UntrappedCriticalErrors();

int ExitCalls();
int LastExitCode();

// The lines delivered to standard output, in code page 437, without line
// ends.  A line written is held until the next flush delivers it.
const std::vector<std::string>& StandardOutputLines();
std::size_t HeldStandardOutputLines();
int StandardOutputFlushes();

// What the run handed to ExplainFailure, its views copied.
struct Explanation {
    FailureFacts Facts;
    std::string DosName, Text;
};
const std::vector<Explanation>& Explanations();

// What the run handed to ExplainErrorLog, its name copied.
struct ErrorLogExplanation {
    ErrorLogFacts Facts;
    std::string DosName;
};
const std::vector<ErrorLogExplanation>& ErrorLogExplanations();

}  // namespace panelset::fake
