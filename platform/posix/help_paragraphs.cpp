/*
 * Picks a help paragraph by kind: HostTextManual gives the manual line, any other value the drive
 * text, and both are literals that stay valid throughout the run.
 */
#include "platform/posix/help_paragraphs.h"

#include "platform/platform.h"

namespace panelset::posix {

std::string_view HelpParagraph(uint8_t kind) {
    if (kind == HostTextManual) return "The manual: man panelset\n";
    return "Drives: the DOS names in MAKEWILD.DAT are found through the drive table,\n"
           "one environment variable a drive: PANELSET_DRIVE_C=/srv/bbs makes C:\\\n"
           "stand for /srv/bbs (any letter A to Z).  C: is / unless mapped; other\n"
           "drives exist only when mapped.\n"
           "\n";
}

}  // namespace panelset::posix
