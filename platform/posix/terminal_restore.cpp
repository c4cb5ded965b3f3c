#include "platform/posix/terminal_restore.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "platform/posix/keyboard.h"
#include "platform/posix/terminal_screen.h"

namespace panelset::posix {
namespace {

volatile sig_atomic_t DisplayTouched = 0;
bool Installed = false;

void RestoreAndResignal(int signal) {
    RestoreTerminal();
    // SA_RESETHAND has put the default action back; the signal is blocked
    // until this handler returns, and then ends the process as it would have.
    raise(signal);
}

}  // namespace

void InstallTerminalRestore() {
    if (Installed) return;
    Installed = true;
    struct sigaction action{};
    action.sa_handler = RestoreAndResignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction previous{};
        // A signal the caller chose to ignore stays ignored.
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

void NoteDisplayTouched() { DisplayTouched = 1; }

void RestoreTerminal() {
    RestoreKeyboard();
    if (DisplayTouched) {
        DisplayTouched = 0;
        ssize_t ignored = write(1, TerminalResetSequence, std::strlen(TerminalResetSequence));
        (void)ignored;
    }
}

}  // namespace panelset::posix
