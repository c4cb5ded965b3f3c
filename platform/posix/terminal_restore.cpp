/*
 * Puts the terminal back when a signal ends the run, and lets a caller put that ending off during
 * a record update. Handler and ordinary code share flags: a signal either ends the process at once
 * or waits in HeldSignal until the release.
 */
#include "platform/posix/terminal_restore.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "platform/posix/keyboard.h"
#include "platform/posix/terminal_screen.h"

namespace panelset::posix {
namespace {

volatile sig_atomic_t DisplayTouched = 0;
volatile sig_atomic_t HoldingSignals = 0;
volatile sig_atomic_t HeldSignal = 0;
bool Installed = false;

// Also reached from ReleaseHeldSignals, outside any handler, where raise ends the process straight
// away.
void EndBySignal(int signal) {
    RestoreTerminal();
    // With the default action back, the signal (blocked until this handler
    // returns) ends the process as it would have.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void RestoreAndResignal(int signal) {
    if (HoldingSignals) {
        // One slot, so the latest signal wins: SIGINT then SIGTERM while holding ends the run as
        // SIGTERM.
        HeldSignal = signal;
        return;
    }
    EndBySignal(signal);
}

}  // namespace

void InstallTerminalRestore() {
    if (Installed) return;
    Installed = true;
    struct sigaction action{};
    action.sa_handler = RestoreAndResignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction previous{};
        // A signal the caller chose to ignore stays ignored.
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

void NoteDisplayTouched() { DisplayTouched = 1; }

void HoldSignalsForRecordUpdate() {
    InstallTerminalRestore();
    HoldingSignals = 1;
}

void ReleaseHeldSignals() {
    // Cleared before HeldSignal is read, so a signal arriving in between ends the run itself
    // instead of being stored unseen.
    HoldingSignals = 0;
    if (HeldSignal != 0) {
        int signal = HeldSignal;
        HeldSignal = 0;
        EndBySignal(signal);
    }
}

void RestoreTerminal() {
    RestoreKeyboard();
    if (DisplayTouched) {
        // Dropped first, so a later call writes no second reset.
        DisplayTouched = 0;
        ssize_t ignored = write(1, TerminalResetSequence, std::strlen(TerminalResetSequence));
        (void)ignored;
    }
}

}  // namespace panelset::posix
