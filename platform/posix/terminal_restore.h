// Leaving the terminal as it was found, on every way out.
//
// An interrupt, a hang-up or a kill must not leave the user's terminal
// without echo or in the program's colours: the handler restores it and
// then lets the signal end the process as it would have.
#pragma once

namespace panelset::posix {

// Arms the signal handlers (once).
void InstallTerminalRestore();

// Notes that the display has been drawn on, so that a signal resets it.
void NoteDisplayTouched();

// Restores the keyboard modes and, when drawn on, the display; safe to call
// from a signal handler.
void RestoreTerminal();

}  // namespace panelset::posix
