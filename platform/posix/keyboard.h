// Key presses read from the terminal during a pause.
//
// The terminal goes into non-canonical, no-echo mode at the first look at
// the keyboard (so that a key counts without Enter and does not show on the
// screen) and is put back when the program ends, however it ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace panelset::posix {

// How many of the bytes waiting make up the first key: an escape sequence
// (ESC [ ... final, ESC O x) or a UTF-8 character is one key, as a PC's
// two-byte function key code is.
size_t KeyLength(const uint8_t* bytes, size_t count);

bool KeyPressed();

// For a wait on other things as well: the keyboard's descriptor while it
// is a terminal of this run's own (put in its key mode), else -1.
int KeyboardToWatch();
// The first byte of the key pressed, which is taken; -1 when none waits.
int TakeKey();

// Puts the terminal's input modes back; async-signal-safe.
void RestoreKeyboard();

}  // namespace panelset::posix
