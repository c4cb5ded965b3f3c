// The environment block as DOS would hand it over: NAME=value strings in
// code page 437, a NUL after each, an empty string at the end.
//
// Windows keeps names in the case they were set in ("Path"); DOS keeps them
// upper case, and the program looks for "PATH=" as DOS spells it.  The
// hidden entries of per-drive directories ("=C:=C:\WC") are not DOS's and
// are left out.
#include <string>

#include "platform/win32/backend.h"
#include "platform/win32/cp437.h"

namespace panelset::win32 {
namespace {

std::string DosEntry(std::wstring_view entry) {
    std::string text = WideToCp437(entry);
    const size_t equals = text.find('=');
    const size_t nameEnd = equals == std::string::npos ? text.size() : equals;
    return UpperCaseAscii(text.substr(0, nameEnd)) + text.substr(nameEnd);
}

std::string MakeEnvironmentBlock() {
    std::string block;
    wchar_t* strings = GetEnvironmentStringsW();
    if (strings) {
        for (const wchar_t* at = strings; *at != L'\0';) {
            const std::wstring_view entry(at);
            at += entry.size() + 1;
            if (entry.front() == L'=') continue;
            block += DosEntry(entry);
            block += '\0';
        }
        FreeEnvironmentStringsW(strings);
    }
    block += '\0';
    return block;
}

}  // namespace

uint8_t EnvironmentByte(uint16_t offset) {
    static const std::string block = MakeEnvironmentBlock();
    return offset < block.size() ? static_cast<uint8_t>(block[offset]) : 0;
}

}  // namespace panelset::win32
