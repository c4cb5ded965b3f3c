// The command tail: what follows the program name on the command line, as
// the shell passed it (Windows hands a program its whole command line, so
// the quoting is the user's own and nothing is split or joined here); and
// the same line split into arguments as Windows splits it, for the
// program's own command line.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/native/dos_answers.h"
#include "platform/win32/backend.h"
#include "platform/win32/cp437.h"

#include <shellapi.h>  // after windows.h, which it needs

namespace panelset::win32 {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The program name ends at its closing quote when it starts with one (the
// way Windows itself reads it), else at the first blank.
std::wstring_view AfterProgramName(std::wstring_view line) {
    size_t at = 0;
    if (!line.empty() && line[0] == L'"') {
        const size_t close = line.find(L'"', 1);
        at = close == std::wstring_view::npos ? line.size() : close + 1;
    } else {
        while (at < line.size() && !IsBlank(line[at])) ++at;
    }
    while (at < line.size() && IsBlank(line[at])) ++at;
    return line.substr(at);
}

std::string MakeCommandTail() {
    const wchar_t* line = GetCommandLineW();
    std::string tail = WideToCp437(AfterProgramName(line ? line : L""));
    const size_t end = tail.find_first_of(std::string_view("\r\0", 2));
    if (end != std::string::npos) tail.resize(end);
    return tail;
}

struct Arguments {
    std::vector<std::string> Texts;             // code page 437, the program's name left out
    std::vector<std::vector<bool>> ReplacedAt;  // each character's: a "?" for one code page 437 lacks
};

wchar_t** Words = nullptr;
int WordCount = 0;

Arguments SplitCommandLine() {
    Arguments arguments;
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    Words = words;
    WordCount = count;
    for (int i = 1; words != nullptr && i < count; ++i) {
        std::vector<bool> replacedAt;
        arguments.Texts.push_back(WideToCp437(words[i], nullptr, &replacedAt));
        arguments.ReplacedAt.push_back(std::move(replacedAt));
    }
    return arguments;  // the words stay for the life of the process
}

const Arguments& TheArguments() {
    static const Arguments arguments = SplitCommandLine();
    return arguments;
}

}  // namespace

const wchar_t* HostArgument(uint16_t index) {
    TheArguments();
    return index + 1 < WordCount ? Words[index + 1] : nullptr;
}

bool GetArgument(uint32_t index, uint32_t from, uint8_t* buffer, uint16_t capacity, uint32_t* length,
                 uint16_t* replaced) {
    const Arguments& arguments = TheArguments();
    if (index >= arguments.Texts.size()) return false;
    native::AnswerArgument(arguments.Texts[index], arguments.ReplacedAt[index], from, buffer, capacity, length,
                           replaced);
    return true;
}

uint16_t GetCommandTail(uint8_t* buffer, uint16_t capacity) {
    static const std::string tail = MakeCommandTail();
    const auto length = static_cast<uint16_t>(std::min<size_t>(tail.size(), UINT16_MAX));
    std::memcpy(buffer, tail.data(), std::min<uint16_t>(length, capacity));
    return length;
}

}  // namespace panelset::win32
