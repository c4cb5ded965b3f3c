#include "platform/posix/command_tail.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/posix/cp437.h"

namespace panelset::posix {
namespace {

std::vector<std::string> Arguments;

native::Charset LocaleCharset() {
    return native::CharsetOfLocale(getenv("LC_ALL"), getenv("LC_CTYPE"), getenv("LANG"));
}

}  // namespace

std::string MakeCommandTail(const std::vector<std::string>& arguments) {
    std::string joined;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += arguments[i];
    }
    std::string tail = LocaleTextToCp437(joined, LocaleCharset());
    const size_t cr = tail.find('\r');
    if (cr != std::string::npos) tail.resize(cr);
    return tail;
}

void SetArguments(int argc, char** argv) {
    Arguments.clear();
    for (int i = 1; i < argc; ++i) Arguments.emplace_back(argv[i]);
}

uint16_t GetCommandTail(uint8_t* buffer, uint16_t capacity) {
    const std::string tail = MakeCommandTail(Arguments);
    const auto length = static_cast<uint16_t>(std::min<size_t>(tail.size(), UINT16_MAX));
    std::memcpy(buffer, tail.data(), std::min<size_t>(length, capacity));
    return length;
}

const char* HostArgument(uint16_t index) { return index < Arguments.size() ? Arguments[index].c_str() : nullptr; }

bool GetArgument(uint32_t index, uint32_t from, uint8_t* buffer, uint16_t capacity, uint32_t* length,
                 uint16_t* replaced) {
    if (index >= Arguments.size()) return false;
    std::vector<bool> replacedAt;
    const std::string text = LocaleTextToCp437(Arguments[index], LocaleCharset(), &replacedAt);
    const size_t start = std::min<size_t>(from, text.size());
    const size_t copied = std::min<size_t>(text.size() - start, capacity);
    *length = static_cast<uint32_t>(std::min<size_t>(text.size() - start, UINT32_MAX));
    const auto lost = std::count(replacedAt.begin() + start, replacedAt.begin() + start + copied, true);
    *replaced = static_cast<uint16_t>(std::min<size_t>(static_cast<size_t>(lost), UINT16_MAX));
    std::memcpy(buffer, text.data() + start, copied);
    return true;
}

}  // namespace panelset::posix
