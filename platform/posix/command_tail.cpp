#include "platform/posix/command_tail.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/posix/cp437.h"

namespace panelset::posix {
namespace {

// An argument in code page 437, and which of its bytes stand for a
// character that code page 437 lacks.
struct TakenArgument {
    std::string Text;
    std::vector<bool> ReplacedAt;
};

// The arguments as the shell passed them, and each decoded once, in the
// locale the run started in: the command line is read more than once.
std::vector<std::string> Arguments;
std::vector<TakenArgument> Taken;
native::Charset ArgumentCharset = native::Charset::Utf8;

std::string JoinedTail(const std::vector<std::string>& arguments, native::Charset charset) {
    std::string joined;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += arguments[i];
    }
    std::string tail = LocaleTextToCp437(joined, charset);
    const size_t cr = tail.find('\r');
    if (cr != std::string::npos) tail.resize(cr);
    return tail;
}

}  // namespace

std::string MakeCommandTail(const std::vector<std::string>& arguments) {
    return JoinedTail(arguments, LocaleCharset());
}

void SetArguments(int argc, char** argv) {
    ArgumentCharset = LocaleCharset();
    Arguments.clear();
    Taken.clear();
    Arguments.reserve(static_cast<size_t>(argc));
    Taken.reserve(static_cast<size_t>(argc));
    for (int i = 1; i < argc; ++i) {
        Arguments.emplace_back(argv[i]);
        TakenArgument& taken = Taken.emplace_back();
        taken.Text = LocaleTextToCp437(Arguments.back(), ArgumentCharset, &taken.ReplacedAt);
    }
}

uint16_t GetCommandTail(uint8_t* buffer, uint16_t capacity) {
    const std::string tail = JoinedTail(Arguments, ArgumentCharset);
    const auto length = static_cast<uint16_t>(std::min<size_t>(tail.size(), UINT16_MAX));
    std::memcpy(buffer, tail.data(), std::min<size_t>(length, capacity));
    return length;
}

const char* HostArgument(uint16_t index) { return index < Arguments.size() ? Arguments[index].c_str() : nullptr; }

bool GetArgument(uint32_t index, uint32_t from, uint8_t* buffer, uint16_t capacity, uint32_t* length,
                 uint16_t* replaced) {
    if (index >= Taken.size()) return false;
    const std::string& text = Taken[index].Text;
    const std::vector<bool>& replacedAt = Taken[index].ReplacedAt;
    const size_t start = std::min<size_t>(from, text.size());
    const size_t copied = std::min<size_t>(text.size() - start, capacity);
    *length = static_cast<uint32_t>(std::min<size_t>(text.size() - start, UINT32_MAX));
    const auto lost = std::count(replacedAt.begin() + start, replacedAt.begin() + start + copied, true);
    *replaced = static_cast<uint16_t>(std::min<size_t>(static_cast<size_t>(lost), UINT16_MAX));
    std::memcpy(buffer, text.data() + start, copied);
    return true;
}

}  // namespace panelset::posix
