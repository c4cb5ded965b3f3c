// The Linux program's own paragraphs of the help page.
#pragma once

#include <cstdint>
#include <string_view>

namespace panelset::posix {

std::string_view HelpParagraph(uint8_t kind);  // HostTextKind

}  // namespace panelset::posix
