// An in-memory machine for the core's tests: a DOS disk, an environment,
// a text screen, a keyboard and a clock, all set and read by the test.
#pragma once

#include <optional>
#include <utility>

#include "platform/fake/fake_files.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_process.h"
#include "platform/fake/fake_screen.h"
#include "platform/platform.h"

namespace panelset::fake {

// The fake's own table.
const PlatformOps* FakeOps();
// The same with the host's own command line (SetArguments), as the Linux
// and Windows programs have it.
const PlatformOps* FakeHostOps();

// Everything back to a fresh machine: an empty drive C: as the current
// drive in its root, 25 colour rows of blanks in 7 on 0, no keys, 12:00:00,
// 06-21-1994, DOS 5.0, SHARE loaded, no command tail, COMSPEC only.
// Also makes the fake's table the one in force.
void ResetFake();

// One whole run: the program state is reset, `table` (the fake's own by
// default) is put in force and RunPanelset runs until it ends the process;
// RunPanelsetOnHost for a table with the host's own command line.
// Returns the exit code; -1 if it returned, -2 if it ran away.
int RunWithFake(const PlatformOps* table = nullptr);

// Runs one step of the core with the table in force.  Gives the exit code
// when the step ended the process, nothing when it returned.
template <typename Step>
std::optional<int> ExitCodeOf(Step&& step) {
    try {
        std::forward<Step>(step)();
    } catch (const FakeExit& exit) {
        return exit.Code;
    }
    return std::nullopt;
}

}  // namespace panelset::fake
