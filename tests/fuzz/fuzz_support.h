// What every fuzz target shares: a fresh fake machine, the program started
// as a run starts it, and a loud stop for anything the run must never do.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "driver/main_sequence.h"
#include "platform/fake/fake_platform.h"

namespace panelset::fuzz {

// A finding: libFuzzer keeps the input that led here.
[[noreturn]] inline void Finding(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

inline void Expect(bool condition, const char* what) {
    if (!condition) Finding(what);
}

// The machine fresh, the current directory C:\WC, and start-up done (name
// tables, the failure trap, the log name), as before the command line is read.
inline void StartFreshRun() {
    fake::ResetFake();
    fake::SetCurrentDirectory("C:\\WC");
    StartUp();
}

// The exit code of a step that may end the run, or -1 when it returned.
template <typename Step>
int RunStep(Step&& step) {
    const int closesHoldingLocks = fake::ClosesHoldingLocks();
    int exitCode = -1;
    try {
        step();
    } catch (const fake::FakeExit& exit) {
        exitCode = exit.Code;
    } catch (const fake::FakeRunaway&) {
        Finding("the run never ended");
    }
    Expect(fake::ClosesHoldingLocks() == closesHoldingLocks, "a file was closed while it still held record locks");
    return exitCode;
}

}  // namespace panelset::fuzz
