/*
 * Supplies the help's Windows-specific paragraphs as views of string literals, so callers free
 * nothing.
 */
#include "platform/win32/backend.h"

namespace panelset::win32 {

std::string_view HelpParagraph(uint8_t kind) {
    if (kind == HostTextManual) return "The manual: PANELSET.TXT, which comes with panelset.exe\n";
    // Any kind but HostTextManual lands here, unknown values included.
    return "Drives: the DOS names in MAKEWILD.DAT are Windows' own drives and\n"
           "folders; a mapped network drive serves as it does for the host.\n"
           "\n";
}

}  // namespace panelset::win32
