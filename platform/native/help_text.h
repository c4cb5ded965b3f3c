// What the host programs print for --help and --version.
#pragma once

#include <cstdint>
#include <string_view>

namespace panelset::native {

enum class HelpHome : uint8_t { Linux, Windows };

// The text for a HostTextKind: ASCII lines, each ended by a line feed.
std::string_view HostText(uint8_t kind, HelpHome home);

}  // namespace panelset::native
