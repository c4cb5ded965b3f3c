// The line on standard error that a failed run ends with, and the notes
// that go before it, kept from the moment the failure is told until the
// exit: written then, after the screen, they never land inside it.  Worded
// and kept here once for both host programs; a backend says how its host
// names things (HostNaming) and writes the text out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/native/failure_words.h"
#include "platform/platform.h"

namespace panelset::native {

// Keeps the run's failure line (the core tells at most one a run).
void KeepFailureLine(const FailureFacts& facts, const HostNaming& naming);
// Keeps a line of the backend's own ("panelset: ..."), for a setting it
// refused before the run began.
void KeepOwnFailureLine(std::string_view line);
// Adds to the kept line where the fatal path's PANELSET.ERR entry went.
void AddErrorLogSentence(const ErrorLogFacts& facts, const HostNaming& naming);
// Keeps the note for a text of the command line that lost characters.
void KeepReplacedCharactersNote(std::string_view option, uint16_t count);
// The kept failure line, or for a run that did not fail the kept notes,
// each ended by "\n" ("" when there is nothing to tell), and nothing kept
// after it.
std::string TakeKeptFailureText();

}  // namespace panelset::native
