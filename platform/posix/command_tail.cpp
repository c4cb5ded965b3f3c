#include "platform/posix/command_tail.h"

#include <algorithm>
#include <cstring>

#include "platform/posix/cp437.h"

namespace panelset::posix {
namespace {

std::vector<std::string> Arguments;

}  // namespace

std::string MakeCommandTail(const std::vector<std::string>& arguments) {
    std::string joined;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += arguments[i];
    }
    std::string tail = Utf8ToCp437(joined);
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

bool GetArgument(uint16_t index, uint8_t* buffer, uint16_t capacity, uint16_t* length, uint16_t* replaced) {
    if (index >= Arguments.size()) return false;
    size_t lost = 0;
    const std::string text = Utf8ToCp437(Arguments[index], &lost);
    *length = static_cast<uint16_t>(std::min<size_t>(text.size(), UINT16_MAX));
    *replaced = static_cast<uint16_t>(std::min<size_t>(lost, UINT16_MAX));
    std::memcpy(buffer, text.data(), std::min<size_t>(*length, capacity));
    return true;
}

}  // namespace panelset::posix
