#include "platform/posix/control.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "platform/posix/keyboard.h"
#include "platform/posix/terminal_screen.h"

namespace panelset::posix {
namespace {

volatile sig_atomic_t DisplayTouched = 0;
volatile sig_atomic_t SignalNoted = 0;
bool Installed = false;
bool RunKept = false;
bool Holding = false;
sigset_t MaskBeforeHold;

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int EndingSignalCount = sizeof EndingSignals / sizeof EndingSignals[0];

void EndBySignal(int signal) {
    RestoreTerminal();
    // With the default action back, the signal (blocked until this handler
    // returns) ends the process as it would have.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void NoteSignal(int) { SignalNoted = 1; }

// The signals the caller chose to ignore stay ignored: learnt before the
// first handler is set.
bool IgnoredByCaller[EndingSignalCount];
bool IgnoredLearnt = false;

void CatchEndingSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int i = 0; i < EndingSignalCount; ++i) {
        if (!IgnoredLearnt) {
            struct sigaction previous {};
            IgnoredByCaller[i] = sigaction(EndingSignals[i], nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN;
        }
        if (!IgnoredByCaller[i]) sigaction(EndingSignals[i], &action, nullptr);
    }
    IgnoredLearnt = true;
}

}  // namespace

void InstallTerminalRestore() {
    if (Installed) return;
    Installed = true;
    CatchEndingSignals(RunKept ? NoteSignal : EndBySignal);
}

void KeepRunThroughSignals() {
    if (RunKept) return;
    RunKept = true;
    CatchEndingSignals(NoteSignal);
}

bool TakeNotedSignal() {
    if (!SignalNoted) return false;
    SignalNoted = 0;
    return true;
}

void NoteDisplayTouched() { DisplayTouched = 1; }

void IgnoreBrokenPipe() {
    static bool ignored = false;
    if (ignored) return;
    ignored = true;
    std::signal(SIGPIPE, SIG_IGN);
}

// The signals are blocked rather than caught: the kernel keeps one that
// arrives meanwhile pending and delivers it when the mask is restored, to
// the handler if the terminal needs restoring, else with its default
// action.  Either way the run ends there, as it would have.
void HoldSignalsForRecordUpdate() {
    if (Holding) return;  // the update's second write, or a retried one
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : EndingSignals) sigaddset(&ending, signal);
    Holding = sigprocmask(SIG_BLOCK, &ending, &MaskBeforeHold) == 0;
}

void ReleaseHeldSignals() {
    if (!Holding) return;
    Holding = false;
    sigprocmask(SIG_SETMASK, &MaskBeforeHold, nullptr);
}

void RestoreTerminal() {
    RestoreKeyboard();
    if (DisplayTouched) {
        DisplayTouched = 0;
        ssize_t ignored = write(1, TerminalResetSequence, std::strlen(TerminalResetSequence));
        (void)ignored;
    }
}

}  // namespace panelset::posix
