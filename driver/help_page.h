// The host programs' --help and --version, written from the table of
// options and the names of the codes, with the backend's own paragraphs.
#pragma once

namespace panelset {

// Each writes its text on standard output and ends the run: exit code 0,
// or the failure of a write that did not go through.
[[noreturn]] void PrintHelpPage();
[[noreturn]] void PrintVersionLine();

}  // namespace panelset
