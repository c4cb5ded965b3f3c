#include "platform/posix/command_tail.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/native/dos_answers.h"
#include "platform/posix/cp437.h"

namespace panelset::posix {
namespace {

// An argument as the program takes it: in code page 437, with which of its
// bytes stand for a character that code page 437 lacks.  An ASCII argument
// (almost every one) reads the same in code page 437 and is taken from argv
// as it stands.
struct TakenArgument {
    bool Ascii = true;
    std::string Decoded;
    std::vector<bool> ReplacedAt;
};

// The arguments as the shell passed them (program name first), and each
// decoded once, in the locale the run started in: the command line is read
// more than once.
char** Argv = nullptr;
std::vector<TakenArgument> Taken;

std::string_view TakenText(size_t index) {
    const TakenArgument& taken = Taken[index];
    return taken.Ascii ? std::string_view(Argv[index + 1]) : std::string_view(taken.Decoded);
}

// A DOS tail ends at a carriage return.
std::string_view UpToReturn(std::string_view tail) { return tail.substr(0, tail.find('\r')); }

}  // namespace

void SetArguments(int argc, char** argv) {
    const native::Charset charset = LocaleCharset();
    Argv = argv;
    Taken.clear();
    Taken.resize(argc > 1 ? static_cast<size_t>(argc - 1) : 0);
    for (size_t i = 0; i < Taken.size(); ++i) {
        TakenArgument& taken = Taken[i];
        taken.Ascii = IsAscii(argv[i + 1]);
        if (!taken.Ascii) taken.Decoded = LocaleTextToCp437(argv[i + 1], charset, &taken.ReplacedAt);
    }
}

// The raw command tail: the arguments joined with one blank each, in code
// page 437, up to any carriage return (which would end a DOS tail).
// Decoding each argument alone gives what decoding the joined text would,
// since a blank is a character of its own in every character set taken.
uint16_t GetCommandTail(uint8_t* buffer, uint16_t capacity) {
    size_t length = 0;
    const auto put = [&](std::string_view text) {
        if (length < capacity)
            std::memcpy(buffer + length, text.data(), std::min<size_t>(text.size(), capacity - length));
        length += text.size();
    };
    for (size_t i = 0; i < Taken.size(); ++i) {
        if (i > 0) put(" ");
        const std::string_view text = TakenText(i);
        const std::string_view kept = UpToReturn(text);
        put(kept);
        if (kept.size() < text.size()) break;
    }
    return static_cast<uint16_t>(std::min<size_t>(length, UINT16_MAX));
}

const char* HostArgument(uint16_t index) { return index < Taken.size() ? Argv[index + 1] : nullptr; }

bool GetArgument(uint32_t index, uint32_t from, uint8_t* buffer, uint16_t capacity, uint32_t* length,
                 uint16_t* replaced) {
    if (index >= Taken.size()) return false;
    native::AnswerArgument(TakenText(index), Taken[index].ReplacedAt, from, buffer, capacity, length, replaced);
    return true;
}

}  // namespace panelset::posix
