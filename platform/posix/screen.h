// The text screen of this process (platform/native/screen.h) on Linux: live
// on a terminal that can hold the PC's 80 by 24 screen, drawn with ANSI
// escape sequences, else a page printed at the end in the locale's
// character set.
#pragma once

namespace panelset::posix {

// Makes standard output the screen; before any screen call.
void UseTerminalScreen();

}  // namespace panelset::posix
