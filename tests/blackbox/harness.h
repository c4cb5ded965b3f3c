// Runs the real panelset binary as a child process in a scratch host and
// reads back what a user would see: the page (on standard output, or on
// standard error after a failed run), the exit code, and the files left
// behind.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/ci_mode.h"
#include "tests/support/page.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_dir.h"
#include "tools/bbs_fixtures.h"

namespace panelset::blackbox {

using fixtures::Bytes;

// A scratch directory stands for each drive; the page is read in UTF-8,
// this locale's character set.
using support::Page;
using support::ScratchDir;

struct RunResult {
    int ExitCode = -1;  // -1 when killed or not run
    bool TimedOut = false;
    bool Signalled = false;  // RunOptions::Signal was sent
    std::string Stdout, Stderr;
    // The page: on standard output, or on standard error ahead of the
    // failure line when a run without a terminal fails.
    Page Screen{""};
    std::string FailureLine;  // standard error from the host's words on, "" when none
};

struct RunOptions {
    std::string WorkDir;                     // host directory to run in
    std::map<std::string, std::string> Env;  // the whole environment
    std::vector<std::string> Prefix;         // e.g. a tracer and its options
    int TimeoutSeconds = 30;
    // Standard output is captured unless one of these says otherwise.
    std::string StdoutPath;           // e.g. /dev/full
    bool StdoutToClosedPipe = false;  // a reader that has gone away
    int StdoutDescriptor = -1;        // the caller's end, e.g. of a pipe; closed once the child has it
    int Signal = 0;                   // sent to the program SignalAfterMs after it started
    int SignalAfterMs = 0;
    // When set, the signal waits also until some process (the program) holds
    // a lock on the 241-byte record at SignalWhenLockedAt of this file: a
    // fixed delay alone may land before a slow start (an emulator under load)
    // reaches the wait that the signal is meant for.
    std::string SignalWhenLockedPath;
    std::size_t SignalWhenLockedAt = 0;
    std::string Program;  // another copy of the program to run, when set
};

// How a terminal shows one cell: colours as the terminal's palette numbers
// (0 to 7, 8 to 15 for the bright ones), -1 for the terminal's default.
struct CellLook {
    int Foreground = -1, Background = -1;
    bool Bold = false, Blink = false, Reverse = false;
    bool operator==(const CellLook&) const = default;
};

// A terminal's screen read back with its escape sequences (tmux's
// capture-pane -e): each cell's character and look.
class TerminalPicture {
public:
    explicit TerminalPicture(const std::string& capture = "");
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Row `row` (1-based) as UTF-8, trailing blanks cut.
    std::string Text(int row) const;
    // A cell past a row's end is a blank in the default look.
    CellLook Look(int row, int column) const;

private:
    struct Cell {
        char32_t Character;
        CellLook Look;
    };
    std::vector<std::vector<Cell>> rows_;
};

struct TerminalRun {
    int ExitCode = -1;    // -1 when it did not end in time
    std::string Problem;  // why the terminal could not be used, "" when it could
    TerminalPicture Screen;
};

// Runs panelset in a terminal of its own (tmux on a private server), 80
// columns wide and `rows` high, and reads the screen back once it has
// ended, with the rows scrolled off the top.  Needs tmux (FindTool).
TerminalRun RunInTerminal(const std::vector<std::string>& args, const RunOptions& options, int rows);

// An open file description lock on one 241-byte record, taken the way a
// node on this machine locks it, on `fd` (open on `path`, or -1 when the
// open failed).  When it is not held, Unsupported tells a machine without
// such locks from a broken setup, and Problem says why.
struct LockAttempt {
    bool Held = false, Unsupported = false;
    std::string Problem;
};
LockAttempt TryRecordLock(int fd, const std::string& path, std::size_t offset, short type);

// Whether a process other than the caller holds a lock on the 241-byte
// record at `offset` of the file open on `fd`.
bool RecordLockedElsewhere(int fd, std::size_t offset);

// A lock the test could not take: a broken setup fails the test; a machine
// without record locks skips it, except under CI.  Use as
// `return LockUnavailable(attempt);`, so that the test ends there.
void LockUnavailable(const LockAttempt& attempt);

// The absolute path of the panelset binary under test.
std::string PanelsetBinary();
// What runs it (qemu for a build of another architecture), "" when it runs itself.
std::string Emulator();
std::string MkbbsBinary();

RunResult RunProgram(const std::vector<std::string>& args, const RunOptions& options);

// The column at which the program centres a text of this many characters.
int CentredColumn(std::size_t length);

// The lines of the error log, split at CR LF; fails the test on a bare LF.
std::vector<std::string> LogLines(const std::string& logText);

using ci::RunningInCi;
using support::FindTool;

}  // namespace panelset::blackbox
