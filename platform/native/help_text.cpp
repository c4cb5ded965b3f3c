/*
 * Puts together the help text and the version line that the program shows, from fixed blocks of
 * words. HostText is the way in: it picks by kind and host, and answers with a view of text that
 * it keeps, so a caller has nothing to free. Help joins the blocks, most of them shared, with the
 * drive and manual words chosen for the host. The words are plain literals tied to no constant
 * here, so a changed option, limit or exit code must be changed in them by hand.
 */
#include "platform/native/help_text.h"

#include <string>

#include "platform/platform.h"

#ifndef PANELSET_VERSION
#error "PANELSET_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace panelset::native {
namespace {

// Each block but the manual line ends with an empty line, which parts it from the next one; Help
// adds no separators of its own. Lines are broken by hand to stay below 80 columns.
constexpr std::string_view CommandLines =
    "Usage: panelset --node N [--baud N] [--user TEXT] [--from TEXT]\n"
    "                [--operation N] [--status N] [--deactivate] [--quiet]\n"
    "       panelset --list [--json]\n"
    "       panelset /N=n [/B=n] [/U=text] [/F=text] [/O=n] [/S=n] [/D] [/Q]\n"
    "       panelset @FILE\n"
    "       panelset /L [/J]\n"
    "\n"
    "Options, when the first argument begins with \"-\":\n"
    "  -n, --node N        node number, 0 to 250 (needed for an update)\n"
    "  -b, --baud N        baud rate, 0 to 65535; 0 shows LOCAL\n"
    "  -u, --user TEXT     user text; at most 25 characters are stored\n"
    "  -f, --from TEXT     from text; at most 22 characters are stored\n"
    "  -o, --operation N   node operation, 0 to 6: 0 Node is Down,\n"
    "                      1 Waiting for Calls, 2 Logging on, 3 Online,\n"
    "                      4 Event Running, 5 Repair Mode, 6 Receiving a Fax\n"
    "  -s, --status N      user status, 0 to 6 (kept only while Online): 0 None,\n"
    "                      1 Transferring a File, 2 Entering a Message,\n"
    "                      3 In a Door, 4 Dropped to DOS, 5 In Personal Chat,\n"
    "                      6 In Door Chat\n"
    "  -d, --deactivate    clear the node's fields and take it off the display\n"
    "  -q, --quiet         no screen output unless something goes wrong\n"
    "  -l, --list          every node on standard output; changes nothing\n"
    "  -j, --json          with --list: the list as a JSON document\n"
    "  -h, --help          this help\n"
    "  -V, --version       the version\n"
    "--opt VALUE and --opt=VALUE are the same, and -- ends the options.  A text\n"
    "is stored as given: case, \"/\", \"=\", blanks and quotes included; an empty\n"
    "one blanks the field.  It is stored in code page 437, and a character that\n"
    "code page 437 lacks is stored as \"?\" (a line on standard error says so).\n"
    "Numbers are whole decimal numbers.\n"
    "\n"
    "DOS-style command line, as PANELSET.COM takes it under DOS:\n"
    "  The switches /N= /B= /U= /F= /O= /S= /D /Q stand in any order and\n"
    "  letters are made upper case.  A value runs to the next \"/\", and /D and\n"
    "  /Q count wherever they stand: a user text AC/DC would take the node off\n"
    "  the display.  Use the options above for texts that may hold \"/\".\n"
    "  @FILE takes the last line of FILE that holds /N=, its case kept.\n"
    "  /L alone lists every node, /L /J as JSON; /? shows the usage screen.\n"
    "\n";

// In "C:\\\n" the first two backslashes print one and "\n" ends the line. With one backslash
// fewer, the text would show C:\n and run on into the next line.
constexpr std::string_view LinuxDrives =
    "Drives: the DOS names in MAKEWILD.DAT are found through the drive table,\n"
    "one environment variable a drive: PANELSET_DRIVE_C=/srv/bbs makes C:\\\n"
    "stand for /srv/bbs (any letter A to Z).  C: is / unless mapped; other\n"
    "drives exist only when mapped.\n"
    "\n";

constexpr std::string_view WindowsDrives =
    "Drives: the DOS names in MAKEWILD.DAT are Windows' own drives and\n"
    "folders; a mapped network drive serves as it does for the host.\n"
    "\n";

// Used for both hosts, so the words must hold on Linux and on Windows alike.
constexpr std::string_view ExitCodes =
    "Exit codes:\n"
    "  0  the node was updated, the list written, or help shown\n"
    "  1  a fatal error: shown on the screen and on standard error, and in most\n"
    "     cases logged to PANELSET.ERR in the current directory\n"
    "  2  an unusable command line\n"
    "  3  the node must first be set up by the host\n"
    "\n";

constexpr std::string_view LinuxManual = "The manual: man panelset\n";
constexpr std::string_view WindowsManual = "The manual: PANELSET.TXT, which comes with panelset.exe\n";

// Any home other than Linux gets the Windows words.
std::string Help(HelpHome home) {
    const bool onLinux = home == HelpHome::Linux;
    // The compiler joins these literals into one, which works only while PANELSET_VERSION is
    // itself a quoted string.
    std::string text = "panelset " PANELSET_VERSION
                       " - change one node's entry in a Wildcat! 4.x host's NODEINFO.DAT\n\n";
    text += CommandLines;
    text += onLinux ? LinuxDrives : WindowsDrives;
    text += ExitCodes;
    text += onLinux ? LinuxManual : WindowsManual;
    return text;
}

}  // namespace

// Any kind other than HostTextVersion gets the help text.
std::string_view HostText(uint8_t kind, HelpHome home) {
    // Static, because the returned view points into these strings: a local one would be gone on
    // return. Both are built once, on the first call, even if that call asks only for the version.
    static const std::string linuxHelp = Help(HelpHome::Linux);
    static const std::string windowsHelp = Help(HelpHome::Windows);
    // A literal lasts as long as the program, so this view needs no kept string.
    if (kind == HostTextVersion) return "panelset " PANELSET_VERSION "\n";
    return home == HelpHome::Linux ? linuxHelp : windowsHelp;
}

}  // namespace panelset::native
