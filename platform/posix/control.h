// The ending signals, SIGPIPE, and leaving the terminal as it was found,
// on every way out.
//
// An interrupt, a hang-up or a kill must not leave the user's terminal
// without echo or in the program's colours: the handler restores it and
// then lets the signal end the process as it would have, unless the run
// is ending already (see KeepRunThroughSignals).
#pragma once

namespace panelset::posix {

// Arms the signal handlers (once).
void InstallTerminalRestore();

// Notes that the display has been drawn on, so that a signal resets it.
void NoteDisplayTouched();

// Once the first of the node's records is written, an interrupt, a
// hang-up or a kill must not end the process between that write and the
// last: the signal waits until the records are released, then ends the
// process as it would have.  Before that write nothing is held back.
void HoldSignalsForRecordUpdate();
void ReleaseHeldSignals();

// From a pause, or from a failure being told, to the end the run is ending
// already: an interrupt, a hang-up or a kill is noted instead of ending it,
// so that the failure line is written and the exit code is the documented
// one.  At a pause a noted signal counts as the key, as Ctrl-C is a key
// at a DOS prompt.
void KeepRunThroughSignals();
// Whether a signal was noted since the last call.
bool TakeNotedSignal();

// A reader that has gone away must fail a write to standard output or
// standard error with EPIPE, which the run reports, instead of ending the
// process by SIGPIPE: a script tells an update from a refusal by the exit
// code alone.  Called before each such write; only the first call asks the
// host, so a run that writes nothing makes no call for it.
void IgnoreBrokenPipe();

// Restores the keyboard modes and, when drawn on, the display; safe to call
// from a signal handler.
void RestoreTerminal();

}  // namespace panelset::posix
