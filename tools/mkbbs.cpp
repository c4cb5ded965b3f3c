// mkbbs: writes a sample Wildcat! host directory for trying PANELSET out.
// The package installs the same program as panelset-sample-host, a name
// that no other package's program can have.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "platform/native/charset.h"
#include "state/code_page_437.h"
#include "platform/posix/cp437.h"
#include "tools/bbs_fixtures.h"

#ifndef SAMPLE_HOST_PROGRAM
// Fallback for a build that sets no name of its own. The usage text, the error messages and the
// version line all take the name from here through ProgramName.
#define SAMPLE_HOST_PROGRAM "mkbbs"
#endif

namespace {

const char* const ProgramName = SAMPLE_HOST_PROGRAM;

// "@" stands for the program's name.
const char* const HelpText =
    "Usage: @ DIR [--nodes N] [--layout 4|3] [--heading TEXT] [--nodeinfo-dir DOSDIR]\n"
    "\n"
    "Creates DIR (and its parents) and writes a sample host into it:\n"
    "  DIR/MAKEWILD.DAT  host configuration (1536 bytes)\n"
    "  DIR/NODEINFO.DAT  node status file: record 0 and one record per node;\n"
    "                    nodes 0, 1 and 3 are active with users, the rest idle\n"
    "Either file that is a symbolic link, or anything but a plain file, is\n"
    "refused and left as it is.\n"
    "\n"
    "Options:\n"
    "  --nodes N            number of node records, 0 to 256 (default 8);\n"
    "                       0 leaves NODEINFO.DAT with record 0 alone\n"
    "  --layout 4|3         the data layout of MAKEWILD.DAT, Wildcat! 4 or 3\n"
    "                       (default 4); a layout-3 file has no NODEINFO.DAT\n"
    "                       directory and is refused by PANELSET\n"
    "  --heading TEXT       heading shown under the banner, at most 30 characters,\n"
    "                       each one that code page 437 has\n"
    "                       (default \"PANELSET Sample BBS\")\n"
    "  --nodeinfo-dir DOSDIR  directory of NODEINFO.DAT as the host names it,\n"
    "                       with its closing backslash (default C:\\WC\\)\n"
    "  --help               show this text\n"
    "  --version            show the program's version\n"
    "\n"
    "Drive C: the default directory C:\\WC\\ means that DIR is the host's \\WC\n"
    "directory on drive C.  On Linux, name DIR .../WC and map drive C to its\n"
    "parent:\n"
    "  @ /tmp/bbs/WC\n"
    "  cd /tmp/bbs/WC && PANELSET_DRIVE_C=/tmp/bbs panelset /N=1 /B=9600\n"
    "To use DIR itself as drive C, pass --nodeinfo-dir 'C:\\' and set\n"
    "PANELSET_DRIVE_C=DIR (under DOS: mount DIR as C:).\n"
    "\n"
    "Prints nothing on success; exit code 0, or 1 with a message on failure.\n";

// Writes HelpText one character at a time, putting ProgramName wherever an "@" stands. The text
// therefore cannot show a literal "@", while a percent sign in it would print as it is, since it
// is never used as a format.
void ShowHelp() {
    for (const char* c = HelpText; *c; ++c) {
        if (*c == '@') std::fputs(ProgramName, stdout);
        else std::putchar(*c);
    }
}

// Returns the exit code as well as printing, so that main can end with "return Fail(...)" at each
// point where it gives up.
int Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n(%s --help shows the usage)\n", ProgramName, message.c_str(), ProgramName);
    return 1;
}

// Creates each leading part of the path in turn, since mkdir makes one level only: "/tmp/bbs/WC"
// gives "/tmp", "/tmp/bbs", then the whole path. The search starts at index 1 so that a leading
// slash does not yield an empty first part. On false, errno still tells why mkdir failed, and main
// reports it.
bool MakeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        // EEXIST counts as success, so parents that are already there, or a second run on the same
        // DIR, do not stop the loop.
        if (!prefix.empty() && mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
        // With no slash left, substr has just taken the whole path, so the last directory is done.
        // Returning here also keeps the loop from adding 1 to npos, which would wrap to 0 and
        // start over.
        if (slash == std::string::npos) return true;
    }
}

bool ParseCount(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    long number = std::strtol(text, &end, 10);
    // The whole text must be a number: "8x" stops at the "x" and is refused, as is an empty
    // string. A number too big for long comes back from strtol as its largest or smallest value,
    // which the range check then refuses. The caller's value changes only on success.
    if (*text == '\0' || *end != '\0' || number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

// The heading as MAKEWILD.DAT keeps it: code page 437 bytes, one for each
// character given in the locale's character set, which the program shows
// as the PC would.  A character that the code page lacks is refused rather
// than stored as another.
bool HeadingInCp437(const std::string& given, std::string& cp437, std::string& problem) {
    using panelset::native::Charset;
    // Passed in the order in which POSIX ranks them, LC_ALL first; each is null when the variable
    // is unset.
    const Charset charset = panelset::native::CharsetOfLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                                              std::getenv("LANG"));
    std::size_t lacking = 0;
    if (charset == Charset::Utf8) {
        cp437 = panelset::posix::Utf8ToCp437(given, &lacking);
    } else {
        cp437.clear();
        for (const char c : given) {
            const auto byte = static_cast<unsigned char>(c);
            // Under an ASCII locale a byte from 0x80 up stands for no character, so it becomes -1
            // without a lookup: 0xE9 there adds one to lacking.
            const int inCp437 = byte >= 0x80 && charset == Charset::Ascii ? -1 : panelset::Cp437ByteOf(byte);
            lacking += inCp437 < 0;
            // The "?" only fills the place; lacking is then above zero, so the heading is refused
            // below.
            cp437 += static_cast<char>(inCp437 < 0 ? '?' : inCp437);
        }
    }
    if (lacking > 0) {
        problem = "--heading holds a character that code page 437 lacks";
        return false;
    }
    // Measured after conversion, so it counts characters and not input bytes: 30 accented letters
    // of two UTF-8 bytes each are 60 bytes given but 30 here, and pass. The message and HelpText
    // spell the limit out and must follow HeadingMax if it changes.
    if (cp437.size() > panelset::fixtures::makewild::HeadingMax) {
        problem = "--heading takes at most 30 characters";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    panelset::fixtures::SampleBbsOptions options;
    std::string dir;
    // Arguments are read from left to right and nothing is written until all have passed. A
    // repeated option overrides the earlier one, and --help or --version ends the run at once.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that lacks its value matches none of the branches that need one and falls
        // through to the "unknown or incomplete" message.
        bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            ShowHelp();
            return 0;
        } else if (arg == "--version") {
            // It once chose the layout: a script that still says so would be
            // told "done" with no host written.
            int layout = 0;
            // The parsed number is only a test and is thrown away: "--version 4" is refused, while
            // "--version 5" prints the version.
            if (hasValue && ParseCount(argv[i + 1], 3, 4, layout))
                return Fail("--version shows the version; the layout is --layout " + std::string(argv[i + 1]));
            std::printf("%s %s\n", ProgramName, PANELSET_VERSION);
            return 0;
        } else if (arg == "--nodes" && hasValue) {
            if (!ParseCount(argv[++i], 0, 256, options.NodeCount)) return Fail("--nodes takes 0 to 256");
        } else if (arg == "--layout" && hasValue) {
            if (!ParseCount(argv[++i], 3, 4, options.Layout)) return Fail("--layout takes 4 or 3");
        } else if (arg == "--heading" && hasValue) {
            std::string problem;
            if (!HeadingInCp437(argv[++i], options.HeadingText, problem)) return Fail(problem);
        } else if (arg == "--nodeinfo-dir" && hasValue) {
            options.NodeInfoDir = argv[++i];
            if (options.NodeInfoDir.size() > 65) return Fail("--nodeinfo-dir takes at most 65 characters");
        } else if (arg.rfind("--", 0) == 0) {
            // True only when the argument starts with two dashes, so a DIR named that way has to
            // be given as "./--name".
            return Fail("unknown or incomplete option " + arg);
        } else if (dir.empty()) {
            dir = arg;
        } else {
            return Fail("only one DIR may be given");
        }
    }
    if (dir.empty()) return Fail("DIR is missing");
    // Must come before WriteSampleBbs, which is handed dir as the place for its files.
    if (!MakeDirectories(dir)) return Fail("cannot create " + dir + ": " + std::strerror(errno));
    std::string problem;
    if (!panelset::fixtures::WriteSampleBbs(dir, options, problem)) return Fail(problem);
    return 0;
}
