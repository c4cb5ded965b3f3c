/*
 * Starts the program under test either as a plain child process or inside a private tmux session,
 * and turns what it leaves behind into values a test can compare. RunProgram builds one argument
 * vector, waits with a callback that may send a signal, and hands both output streams on to be
 * split into page and failure line. RunInTerminal instead has a shell line write the exit code to
 * a scratch file, polls for it, then captures the pane, which TerminalPicture decodes into cells
 * with their looks. The record-lock helpers serve tests that hold a lock themselves and the signal
 * that waits for one.
 */
#include "tests/blackbox/harness.h"

#include "tests/support/process.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace panelset::blackbox {

namespace fs = std::filesystem;
using support::ShellQuoted;

namespace {

// Decodes UTF-8 to code points; a malformed byte becomes U+FFFD so that a
// broken dump shows up as a mismatch instead of being hidden.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the number of continuation bytes, and -1 marks a byte
        // that cannot start a character. For E2 95 94, extra is 2, the mask 0x3f >> 2 leaves 2,
        // and the two following bytes bring the point to 0x95 and then 0x2554.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        char32_t point = extra <= 0 ? lead : lead & (0x3f >> extra);
        // A sequence cut off by the end of the text counts as malformed, and the loop below then
        // reads nothing past the end.
        bool ok = extra >= 0 && i + extra < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xc0) == 0x80;
            point = (point << 6) | (next & 0x3f);
        }
        out += ok ? point : U'\uFFFD';
        // After a malformed sequence only its lead byte is skipped, so a valid character right
        // behind it is still decoded.
        i += ok ? 1 + extra : 1;
    }
    return out;
}

// The inverse of DecodeUtf8: the size of the point picks one to four bytes, so 0x2554 becomes E2
// 95 94 again. TerminalPicture uses it for row texts and for the parameters it passes to ApplySgr.
std::string EncodeUtf8(const std::u32string& points) {
    std::string out;
    for (char32_t c : points) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

}  // namespace

// The suite runs another build of the program, an ARM one under qemu for
// instance, when PANELSET_TEST_PROGRAM names it (and PANELSET_TEST_EMULATOR
// the program that runs it).
std::string PanelsetBinary() {
    const char* program = std::getenv("PANELSET_TEST_PROGRAM");
    // A variable that is set but empty counts as not set, and the path built in at compile time is
    // used.
    return program && *program ? program : PANELSET_BINARY;
}

std::string Emulator() {
    const char* emulator = std::getenv("PANELSET_TEST_EMULATOR");
    // getenv returns null for an unset name, and a std::string must not be built from null.
    return emulator ? emulator : "";
}
std::string MkbbsBinary() { return MKBBS_BINARY; }

RunResult RunProgram(const std::vector<std::string>& args, const RunOptions& options) {
    support::ProcessSpec childSpec;
    // The order matters: each word runs what follows it, so a tracer comes first, then the
    // emulator, then the program with its own arguments.
    childSpec.Argv = options.Prefix;
    if (!Emulator().empty()) childSpec.Argv.push_back(Emulator());
    childSpec.Argv.push_back(options.Program.empty() ? PanelsetBinary() : options.Program);
    childSpec.Argv.insert(childSpec.Argv.end(), args.begin(), args.end());
    childSpec.WorkDir = options.WorkDir;
    childSpec.Env = options.Env;
    // A sanitizer's report in the child must not pass for an expected exit.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = getenv(name)) (*childSpec.Env)[name] = value;
    childSpec.StdoutPath = options.StdoutPath;
    childSpec.StdoutToClosedPipe = options.StdoutToClosedPipe;
    childSpec.StdoutDescriptor = options.StdoutDescriptor;

    support::Process child(childSpec);
    // With no signal asked for, this starts out true and the callback below never sends one.
    // Otherwise it turns true at the sending, which keeps a later call from sending a second.
    bool signalled = options.Signal == 0;
    // Here -1 means there is no lock to wait for, so the delay alone decides. Read access is
    // enough, since the descriptor is only used to query locks.
    const int lockWatch = options.SignalWhenLockedPath.empty()
                              ? -1
                              : open(options.SignalWhenLockedPath.c_str(), O_RDONLY | O_CLOEXEC);
    const support::ProcessResult ran = child.Wait(std::chrono::seconds(options.TimeoutSeconds), [&] {
        if (!signalled &&
            std::chrono::steady_clock::now() - child.Began() >= std::chrono::milliseconds(options.SignalAfterMs) &&
            (lockWatch < 0 || RecordLockedElsewhere(lockWatch, options.SignalWhenLockedAt))) {
            child.Signal(options.Signal);
            signalled = true;
        }
    });
    if (lockWatch >= 0) close(lockWatch);

    RunResult result;
    result.TimedOut = ran.TimedOut;
    // The flag alone would also be true for a run that asked for no signal, hence the test of
    // options.Signal.
    result.Signalled = options.Signal != 0 && signalled;
    result.ExitCode = ran.ExitCode;
    result.Stdout = ran.Stdout;
    result.Stderr = ran.Stderr;
    const support::ShownRun shown = support::WhatTheRunShowed(result.Stdout, result.Stderr, result.ExitCode);
    result.FailureLine = shown.FailureLine;
    result.Screen = Page(shown.PageText);
    return result;
}

namespace {

// Applies one SGR sequence's parameters ("0;96;44") to a look.
void ApplySgr(const std::string& parameters, CellLook& look) {
    // An empty parameter reads as 0, and the do loop yields one value even for an empty string, so
    // a bare ESC[m resets the look. "0;96;44" gives a reset, then foreground 96 - 90 + 8 = 14,
    // then background 4.
    std::vector<int> values;
    std::size_t at = 0;
    do {
        std::size_t end = parameters.find(';', at);
        std::string one = parameters.substr(at, end == std::string::npos ? std::string::npos : end - at);
        values.push_back(one.empty() ? 0 : std::atoi(one.c_str()));
        at = end == std::string::npos ? std::string::npos : end + 1;
    } while (at != std::string::npos);
    for (std::size_t i = 0; i < values.size(); ++i) {
        int v = values[i];
        if (v == 0) look = CellLook{};
        else if (v == 1) look.Bold = true;
        else if (v == 22) look.Bold = false;
        else if (v == 5) look.Blink = true;
        else if (v == 25) look.Blink = false;
        else if (v == 7) look.Reverse = true;
        else if (v == 27) look.Reverse = false;
        else if (v >= 30 && v <= 37) look.Foreground = v - 30;
        else if (v >= 90 && v <= 97) look.Foreground = v - 90 + 8;
        else if (v == 39) look.Foreground = -1;
        else if (v >= 40 && v <= 47) look.Background = v - 40;
        else if (v >= 100 && v <= 107) look.Background = v - 100 + 8;
        else if (v == 49) look.Background = -1;
        else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
            (v == 38 ? look.Foreground : look.Background) = values[i + 2];
            // Steps over the 5 and the palette number, which would otherwise be read as codes of
            // their own: the 1 in 38;5;1 would turn on bold.
            i += 2;
        }
    }
}

// Standard error is merged into standard output so that the Problem texts built from Stdout carry
// tmux's own message.
support::ProcessResult RunCommand(const std::vector<std::string>& words) {
    support::ProcessSpec childSpec;
    childSpec.Argv = words;
    childSpec.StderrToStdout = true;
    return support::RunProcess(childSpec);
}

}  // namespace

TerminalPicture::TerminalPicture(const std::string& capture) {
    std::u32string points = DecodeUtf8(capture);
    CellLook look;  // capture-pane carries the look over from row to row
    std::vector<Cell> row;
    for (std::size_t i = 0; i < points.size(); ++i) {
        char32_t c = points[i];
        if (c == U'\n') {
            rows_.push_back(row);
            row.clear();
        } else if (c == U'\x1b' && i + 1 < points.size() && points[i + 1] == U'[') {
            std::size_t end = i + 2;
            while (end < points.size() && ((points[end] >= U'0' && points[end] <= U'9') || points[end] == U';')) ++end;
            if (end < points.size() && points[end] == U'm')
                ApplySgr(EncodeUtf8(points.substr(i + 2, end - i - 2)), look);
            // This leaves i on the sequence's final byte, and the loop's increment steps past it.
            // A sequence ending in anything but m is dropped without touching the look.
            i = end;
        } else {
            row.push_back({c, look});
        }
    }
    // Keeps a last row that has no newline; a capture that ends in a newline gains no extra empty
    // row.
    if (!row.empty()) rows_.push_back(row);
}

std::string TerminalPicture::Text(int row) const {
    std::u32string text;
    if (row >= 1 && row <= RowCount())
        for (const Cell& cell : rows_[row - 1]) text += cell.Character;
    while (!text.empty() && text.back() == U' ') text.pop_back();
    return EncodeUtf8(text);
}

CellLook TerminalPicture::Look(int row, int column) const {
    if (row < 1 || row > RowCount() || column < 1 || column > static_cast<int>(rows_[row - 1].size())) return {};
    return rows_[row - 1][column - 1].Look;
}

// Of the options, only WorkDir, Env and TimeoutSeconds have an effect here. A run that times out
// keeps ExitCode at -1 but still has its screen captured.
TerminalRun RunInTerminal(const std::vector<std::string>& args, const RunOptions& options, int rows) {
    TerminalRun run;
    const std::string tmux = FindTool("tmux");
    if (tmux.empty()) {
        run.Problem = "tmux is not installed";
        return run;
    }
    static int sessions = 0;
    // Process id and counter together give each call its own socket, so concurrent test processes
    // and repeated calls never share a tmux server.
    const std::string socket = "panelset-bb-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
    ScratchDir scratch;
    const std::string exitFile = scratch.Path("exit-code");

    // The environment is the run's own, but for the terminal's name, which
    // the terminal gives.
    std::string line = "cd " + ShellQuoted(options.WorkDir) + " && env -i \"TERM=$TERM\"";
    for (const auto& [name, value] : options.Env) line += " " + ShellQuoted(name + "=" + value);
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = getenv(name)) line += " " + ShellQuoted(std::string(name) + "=" + value);
    line += " " + ShellQuoted(PanelsetBinary());
    for (const std::string& arg : args) line += " " + ShellQuoted(arg);
    // The shell stays after the program, so that its screen stays to be read.
    line += "; echo $? > " + ShellQuoted(exitFile) + "; exec sleep 600";

    // The empty configuration file keeps the user's tmux settings from changing how the screen
    // looks.
    const std::vector<std::string> server = {tmux, "-L", socket, "-f", "/dev/null"};
    auto tmuxCommand = [&](std::vector<std::string> words) {
        words.insert(words.begin(), server.begin(), server.end());
        return RunCommand(words);
    };
    support::ProcessResult started = tmuxCommand({"new-session", "-d", "-x", "80", "-y", std::to_string(rows), line});
    if (started.ExitCode != 0) {
        run.Problem = "tmux new-session failed: " + started.Stdout;
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.TimeoutSeconds);
    std::string code;
    while (std::chrono::steady_clock::now() < deadline) {
        code = scratch.Exists("exit-code") ? scratch.ReadText("exit-code") : "";
        // The shell creates the file before echo fills it, so only the closing newline shows that
        // the whole number has been written.
        if (!code.empty() && code.back() == '\n') break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!code.empty() && code.back() == '\n') run.ExitCode = std::atoi(code.c_str());
    // The lone hyphens stretch the capture from the start of the scrollback to the end of the
    // visible pane. It has to come before kill-server, which takes the screen away.
    support::ProcessResult captured = tmuxCommand({"capture-pane", "-p", "-e", "-S", "-", "-E", "-"});
    tmuxCommand({"kill-server"});
    if (captured.ExitCode != 0) run.Problem = "tmux capture-pane failed: " + captured.Stdout;
    else run.Screen = TerminalPicture(captured.Stdout);
    return run;
}

LockAttempt TryRecordLock(int fd, const std::string& path, std::size_t offset, short type) {
    LockAttempt attempt;
    // With fd at -1 the message relies on errno, so the caller must come here straight from the
    // failed open.
    if (fd < 0) {
        attempt.Problem = "cannot open " + path + ": " + std::strerror(errno);
        return attempt;
    }
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(offset);
    range.l_len = 241;
    // This call does not wait: a conflicting lock makes it fail at once. A lock gained belongs to
    // the open file description, so it lasts while the caller keeps that open and does not unlock
    // it.
    if (fcntl(fd, F_OFD_SETLK, &range) == 0) {
        attempt.Held = true;
        return attempt;
    }
    // Saved at once, because building the strings below may change errno.
    const int error = errno;
    // A kernel without open file description locks, or a file system without
    // record locks; anything else (a lock someone already holds) is a fault
    // of the test's own setup.
    attempt.Unsupported = error == EINVAL || error == ENOLCK || error == EOPNOTSUPP;
    attempt.Problem = std::string("F_OFD_SETLK on ") + path + ": " + std::strerror(error);
    return attempt;
}

// Asks about a write lock because that conflicts with both read and write locks. The kernel sets
// l_type to F_UNLCK when nothing conflicts; locks taken through fd's own open file description do
// not count, and a failed query reads as not locked.
bool RecordLockedElsewhere(int fd, std::size_t offset) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = static_cast<off_t>(offset);
    probe.l_len = 241;
    return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

void LockUnavailable(const LockAttempt& attempt) {
    // FAIL() returns from this function, so the skip below is reached only when Unsupported is
    // true.
    if (!attempt.Unsupported) FAIL() << "the test could not take its lock: " << attempt.Problem;
    SKIP_OUTSIDE_CI("this file system takes no record locks: " << attempt.Problem);
}

// The halving rounds down: 8 characters start at column 36, and 23 start at 40 - 11 = 29.
int CentredColumn(std::size_t length) { return 40 - static_cast<int>(length / 2); }

// A CR LF ends a line rather than separating two, so "a\r\n\r\n" gives "a" and "", and an empty
// log gives no lines. The failures recorded here do not stop the test, and an unfinished last line
// is still returned.
std::vector<std::string> LogLines(const std::string& logText) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < logText.size()) {
        std::size_t end = logText.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "log does not end with CR LF: " << logText.substr(start);
            lines.push_back(logText.substr(start));
            break;
        }
        std::string line = logText.substr(start, end - start);
        if (line.find('\n') != std::string::npos) ADD_FAILURE() << "bare LF inside a log line: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

}  // namespace panelset::blackbox
