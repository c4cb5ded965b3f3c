// Key presses from the console's input queue: one key-down event is one
// key, as one keystroke is in the PC's keyboard buffer.  Shift, Ctrl, Alt
// and the lock keys alone put nothing in that buffer, and mouse, focus and
// size events are no keys at all.
#include "platform/native/screen.h"
#include "platform/win32/backend.h"

namespace panelset::win32 {
namespace {

bool IsModifier(WORD key) {
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL: return true;
    default: return false;
    }
}

bool IsKeystroke(const INPUT_RECORD& record) {
    return record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
           !IsModifier(record.Event.KeyEvent.wVirtualKeyCode);
}

// Input from a file or a pipe is no keyboard: nobody is typing.  Asked
// once: what standard input is does not change during a run.
HANDLE ConsoleInput() {
    static const HANDLE input = [] {
        const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode;
        return GetConsoleMode(handle, &mode) ? handle : INVALID_HANDLE_VALUE;
    }();
    return input;
}

}  // namespace

// Only a run that is ending pauses.
bool KeyPressed() {
    KeepRunToItsEnd();
    native::ShowScreenForKey();
    if (TakeNotedControlKey()) return true;
    const HANDLE input = ConsoleInput();
    if (input == INVALID_HANDLE_VALUE) return false;
    for (;;) {
        INPUT_RECORD record;
        DWORD count = 0;
        if (!PeekConsoleInputW(input, &record, 1, &count) || count == 0) return false;
        if (!ReadConsoleInputW(input, &record, 1, &count) || count == 0) return false;
        if (IsKeystroke(record)) return true;
    }
}

}  // namespace panelset::win32
