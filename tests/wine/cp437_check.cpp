// The backend's code page 437 table against Windows' own conversion: every
// byte of the upper half both ways, and the screen glyphs of the control
// range.  Prints each difference; the exit code is their number.
#include <windows.h>

#include "platform/win32/cp437.h"

namespace {

int Differences = 0;

void Report(const char* what, int byte, unsigned expected, unsigned actual) {
    char line[128];
    const int length = wsprintfA(line, "%s 0x%02X: Windows U+%04X, backend U+%04X\r\n", what, byte, expected, actual);
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, length, &written, nullptr);
    ++Differences;
}

wchar_t WindowsCharacter(int byte, DWORD flags) {
    const char narrow = static_cast<char>(byte);
    wchar_t wide = 0;
    if (MultiByteToWideChar(437, flags, &narrow, 1, &wide, 1) != 1) return 0;
    return wide;
}

}  // namespace

int main() {
    using namespace panelset::win32;
    using panelset::Cp437Glyph;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const wchar_t windows = WindowsCharacter(byte, 0);
        const std::string narrow(1, static_cast<char>(byte));
        const wchar_t name = Cp437NameToWide(narrow)[0];
        if (name != windows) Report("name", byte, windows, name);
        if (Cp437Glyph(static_cast<uint8_t>(byte)) != windows)
            Report("glyph", byte, windows, Cp437Glyph(static_cast<uint8_t>(byte)));
        const std::string back = WideToCp437(std::wstring(1, windows));
        if (back != narrow) Report("back", byte, byte, static_cast<uint8_t>(back[0]));
    }
    for (int byte = 0x01; byte < 0x20; ++byte) {
        const wchar_t windows = WindowsCharacter(byte, MB_USEGLYPHCHARS);
        if (Cp437Glyph(static_cast<uint8_t>(byte)) != windows)
            Report("glyph", byte, windows, Cp437Glyph(static_cast<uint8_t>(byte)));
    }
    return Differences;
}
