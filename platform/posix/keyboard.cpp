#include "platform/posix/keyboard.h"

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/control.h"

namespace panelset::posix {
namespace {

constexpr int KeyboardFd = 0;
// The rest of an escape sequence follows its ESC within a few milliseconds.
constexpr int SequenceWaitMs = 15;

struct termios SavedModes;
volatile bool ModesChanged = false;
bool Prepared = false;

uint8_t Waiting[64];
size_t WaitingCount = 0;

// A job in the background that touched the terminal would be stopped by it;
// such a run sees no keys, as if nobody were typing.
bool TerminalIsOurs() { return tcgetpgrp(KeyboardFd) == getpgrp(); }

void PrepareTerminal() {
    if (Prepared) return;
    Prepared = true;
    if (!isatty(KeyboardFd) || !TerminalIsOurs() || tcgetattr(KeyboardFd, &SavedModes) != 0) return;
    struct termios raw = SavedModes;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    InstallTerminalRestore();
    if (tcsetattr(KeyboardFd, TCSANOW, &raw) == 0) ModesChanged = true;
}

bool InputReady(int waitMs) {
    struct pollfd input {
        KeyboardFd, POLLIN, 0
    };
    return poll(&input, 1, waitMs) > 0 && (input.revents & POLLIN);
}

// Reads what is there; returns false at end of input or on an error.
bool ReadMore(int waitMs) {
    if (WaitingCount >= sizeof Waiting || !InputReady(waitMs)) return false;
    const ssize_t got = read(KeyboardFd, Waiting + WaitingCount, sizeof Waiting - WaitingCount);
    if (got <= 0) return false;
    WaitingCount += static_cast<size_t>(got);
    return true;
}

bool LooksUnfinished() {
    if (WaitingCount == 0) return false;
    return KeyLength(Waiting, WaitingCount) > WaitingCount;
}

}  // namespace

size_t KeyLength(const uint8_t* bytes, size_t count) {
    if (count == 0) return 0;
    const uint8_t first = bytes[0];
    if (first == 0x1B) {
        if (count == 1) return 1;
        if (bytes[1] == 'O') return 3;
        if (bytes[1] != '[') return 1;
        for (size_t i = 2; i < count; ++i)
            if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return i + 1;
        return count + 1;  // the final byte has not come yet
    }
    if (first >= 0xF0 && first <= 0xF4) return 4;
    if (first >= 0xE0) return first <= 0xEF ? 3 : 1;
    if (first >= 0xC2 && first <= 0xDF) return 2;
    return 1;
}

bool KeyPressed() {
    PrepareTerminal();
    if (isatty(KeyboardFd) && !TerminalIsOurs()) return false;
    if (WaitingCount == 0 && !ReadMore(0)) return false;
    // A lone ESC may be the start of a sequence whose rest is on its way.
    if (WaitingCount == 1 && Waiting[0] == 0x1B) ReadMore(SequenceWaitMs);
    while (LooksUnfinished() && ReadMore(SequenceWaitMs)) {
    }
    const size_t used = std::min(KeyLength(Waiting, WaitingCount), WaitingCount);
    std::memmove(Waiting, Waiting + used, WaitingCount - used);
    WaitingCount -= used;
    return true;
}

int KeyboardToWatch() {
    PrepareTerminal();
    return isatty(KeyboardFd) && TerminalIsOurs() ? KeyboardFd : -1;
}

int TakeKey() {
    PrepareTerminal();
    if (WaitingCount == 0) ReadMore(0);
    if (WaitingCount == 0) return -1;
    const int first = Waiting[0];
    KeyPressed();
    return first;
}

void RestoreKeyboard() {
    if (!ModesChanged) return;
    tcsetattr(KeyboardFd, TCSANOW, &SavedModes);
    ModesChanged = false;
}

}  // namespace panelset::posix
