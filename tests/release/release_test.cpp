// What a user gets: the two release archives as the DOS-era unzip tools
// read them, the manuals inside them, the manual page and the install.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ci_mode.h"
#include "tests/release/zip_reader.h"
#include "tests/support/node_listing.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using ziptest::Archive;
using ziptest::Bytes;
using ziptest::Entry;

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Puts a CR before each LF, so "a\n" becomes "a\r\n". The source must have bare LF line ends: a CR
// LF in it would come out as CR CR LF, which DosLines reports as a bare CR.
Bytes AsDosText(const Bytes& source) {
    Bytes out;
    for (uint8_t byte : source) {
        if (byte == '\n') out.push_back('\r');
        out.push_back(byte);
    }
    return out;
}

struct CommandResult {
    int ExitCode = -1;
    std::string Output;
};

// Runs a shell command line and collects its standard output and error.
CommandResult Shell(const std::string& command) {
    const panelset::support::ProcessResult ran = panelset::support::RunShell(command);
    return {ran.ExitCode, ran.Stdout};
}

// Single quotes keep spaces, $ and other special characters in a path from being interpreted by
// the shell. A single quote inside the text would end the quoting early.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

using panelset::support::ScratchDir;

// Texts run over line ends in the manuals: compare words, not lines.
std::string Words(const std::string& text) {
    std::string out;
    // A run of white space is only remembered here and written as one space when the next word
    // starts, so leading and trailing blanks vanish: " a \r\n b " gives "a b".
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Splits at CR LF and returns the lines without their ends. The caller passes in an empty fault,
// which stays empty when the text is well formed; if several things are wrong, the last one found
// is kept. An unfinished tail is reported but not returned: "a\r\nb" gives the single line "a" and
// a fault. An empty text gives no lines and no fault, so callers must check for that themselves.
std::vector<std::string> DosLines(const std::string& text, std::string& fault) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            fault = "the text does not end with CR LF";
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    for (const std::string& line : lines)
        if (line.find_first_of("\r\n") != std::string::npos) fault = "a bare CR or LF in: " + line;
    return lines;
}

// The usage screen of the real program, as it prints its page into a pipe.
struct UsageVocabulary {
    std::vector<std::string> Switches;  // "/N=", ..., "/D", "/Q"
    std::vector<std::string> Names;     // operation and status names
};

// Runs the program without arguments in an empty folder and picks the switches and names out of
// what it prints. The manuals are then checked against this live output instead of a list kept
// here, so a renamed switch fails the tests until the texts follow. The checks inside are EXPECTs
// because a fatal ASSERT cannot be used in a function that returns a value.
UsageVocabulary ReadUsageScreen() {
    ScratchDir folder("release");
    const CommandResult run = Shell("cd " + Quoted(folder.Root()) + " && " + Quoted(PANELSET_BINARY) + " </dev/null");
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    UsageVocabulary vocabulary;
    std::istringstream lines(run.Output);
    // Matches a digit, two spaces, a hyphen, a space and then words parted by single spaces. Two
    // spaces in a row end a name, so "0  - ONE TWO  1  - THREE" yields "ONE TWO " and "THREE"; the
    // trailing blank is trimmed below.
    const std::regex entry(R"((\d)  - ((?:\S+ ?)+))");
    for (std::string line; std::getline(lines, line);) {
        // A switch is the text up to the first blank, or the whole line if it has none.
        if (!line.empty() && line[0] == '/') vocabulary.Switches.push_back(line.substr(0, line.find(' ')));
        for (auto it = std::sregex_iterator(line.begin(), line.end(), entry); it != std::sregex_iterator(); ++it) {
            std::string name = (*it)[2];
            while (!name.empty() && name.back() == ' ') name.pop_back();
            vocabulary.Names.push_back(name);
        }
    }
    // The exact counts guard the callers' loops: if the screen's layout changed and nothing was
    // recognised, those loops would run over empty lists and pass. A new switch or name needs its
    // count raised here.
    EXPECT_EQ(vocabulary.Switches.size(), 8u) << run.Output;
    EXPECT_EQ(vocabulary.Names.size(), 14u) << run.Output;
    return vocabulary;
}

// The node list's heading rows, which scripts cut fields by.
using panelset::support::ListColumnHeading;
using panelset::support::ListColumnRule;

// ---------------------------------------------------------------------------
// The archives

struct ReleaseCase {
    const char* Name;
    // An empty path means that the archive was not built, and SetUp then skips the case.
    const char* ArchivePath;
    // Holds the member names to upper-case 8.3. It is off for the Windows archive, whose
    // panelset.exe is in lower case.
    bool DosNames;
    // member name -> its source; text members are compared after CR LF.
    std::vector<std::pair<std::string, std::string>> Binaries, Texts;
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter; without
// it the struct would be printed as raw bytes.
void PrintTo(const ReleaseCase& c, std::ostream* out) { *out << c.Name; }

// The whole name must match: one to eight permitted characters, then optionally a dot and one to
// three more. PANELSET.COM just fits with eight and three, while a ninth letter, a lower-case
// letter or a second dot is refused.
bool IsUpperDos83(const std::string& name) {
    static const std::regex dos(R"([A-Z0-9_\-!#$%&'(){}~^@]{1,8}(\.[A-Z0-9_\-!#$%&'(){}~^@]{1,3})?)");
    return std::regex_match(name, dos);
}

class ReleaseArchive : public ::testing::TestWithParam<ReleaseCase> {
protected:
    // Loads the archive before the test body. GoogleTest does not run the body after a fatal
    // failure here, so an archive that cannot be parsed gives one clear error instead of a string
    // of failed fields.
    void SetUp() override {
        const std::string path = GetParam().ArchivePath;
        if (path.empty())
            SKIP_OUTSIDE_CI("the program of the " << GetParam().Name
                                                  << " archive is not built here (its cross toolchain is missing)");
        std::string error;
        archive = ziptest::ReadArchive(ziptest::ReadFile(path), error);
        ASSERT_EQ(error, "") << path;
    }
    Archive archive;
};

TEST_P(ReleaseArchive, HoldsExactlyItsFilesInTheFormDosToolsRead) {
    const ReleaseCase& release = GetParam();
    std::map<std::string, Bytes> expected;
    // The map finds the wanted bytes by name but sorts its keys, so the sequence is kept
    // separately: binaries first, then texts, each in the order of the release's list.
    std::vector<std::string> order;
    for (const auto& [name, source] : release.Binaries) {
        expected[name] = ziptest::ReadFile(source);
        order.push_back(name);
    }
    for (const auto& [name, source] : release.Texts) {
        expected[name] = AsDosText(ziptest::ReadFile(source));
        order.push_back(name);
    }

    // These fields describe a plain single-volume archive: one disk, no archive comment and no
    // bytes after the end record.
    EXPECT_FALSE(archive.HasZip64Records);
    EXPECT_EQ(archive.Disk, 0);
    EXPECT_EQ(archive.DirectoryDisk, 0);
    EXPECT_EQ(archive.EntriesOnDisk, archive.TotalEntries);
    EXPECT_EQ(archive.CommentLength, 0);
    EXPECT_EQ(archive.BytesAfterEnd, 0u);
    std::vector<std::string> names;
    for (const Entry& entry : archive.Entries) names.push_back(entry.Central.Name);
    // Comparing whole vectors catches a missing, surplus, repeated or misplaced member at once.
    EXPECT_EQ(names, order);

    for (const Entry& entry : archive.Entries) {
        SCOPED_TRACE(entry.Central.Name);
        const ziptest::Header& central = entry.Central;
        const ziptest::Header& local = entry.Local;
        if (release.DosNames) {
            EXPECT_TRUE(IsUpperDos83(central.Name));
        }
        EXPECT_EQ(entry.MadeBy >> 8, 0) << "made by MS-DOS";
        // A ZIP file describes each member twice, in the central directory and in a local header
        // before the data. Both are checked, since a tool may go by either one.
        for (const ziptest::Header* header : {&central, &local}) {
            // The field holds ten times the format version, so 10 and 20 stand for 1.0 and 2.0,
            // the latter being what deflate and folders need.
            EXPECT_TRUE(header->VersionNeeded == 10 || header->VersionNeeded == 20) << header->VersionNeeded;
            EXPECT_EQ(header->Flags & (1 << 3), 0) << "data descriptor";
            EXPECT_EQ(header->Flags & (1 << 11), 0) << "UTF-8 name flag";
            EXPECT_EQ(header->Flags & 1, 0) << "encrypted";
            // Method 0 is stored and 8 is deflated.
            EXPECT_TRUE(header->Method == 0 || header->Method == 8) << header->Method;
            EXPECT_EQ(header->ExtraLength, 0);
            // All bits set is the mark that the real size sits in a zip64 extra field.
            EXPECT_NE(header->Size, 0xFFFFFFFFu) << "zip64 size";
        }
        EXPECT_EQ(entry.CommentLength, 0);
        EXPECT_EQ(local.Name, central.Name);
        EXPECT_EQ(local.Crc, central.Crc);
        EXPECT_EQ(local.Size, central.Size);
        EXPECT_EQ(local.CompressedSize, central.CompressedSize);
        EXPECT_EQ(local.Time, central.Time);
        EXPECT_EQ(local.Date, central.Date);

        // A DOS time stamp: a real date from 1980 on, a real time of day.
        const int month = central.Date >> 5 & 15, day = central.Date & 31;
        // The hour is in the top five bits, the minute in the next six, and the seconds are
        // counted in twos in the low five. For example 28781 is 14, 3 and 13, that is 14:03:26.
        const int hour = central.Time >> 11, minute = central.Time >> 5 & 63, halfSeconds = central.Time & 31;
        EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << central.Date;
        EXPECT_TRUE(hour < 24 && minute < 60 && halfSeconds < 30) << central.Time;

        // This is fatal because the checks below compare Data with the unpacked size, checksum and
        // source, which works only while the member is stored as it is.
        ASSERT_EQ(central.Method, 0) << "the reader here unpacks stored members only";
        EXPECT_EQ(central.Size, entry.Data.size());
        EXPECT_EQ(central.Crc, ziptest::Crc32(entry.Data));
        // Comparing inside EXPECT_TRUE keeps a mismatch from dumping both files into the log. A
        // name that is not in the map gets an empty entry here, but the comparison of names above
        // has already failed for it.
        EXPECT_TRUE(entry.Data == expected[central.Name]) << "the member differs from its source";
    }
}

// The order of the lists below is the order that the archive must have, so moving a member here
// means moving it in the archive's build rule too. The PANELSET_ macros must be string literals,
// as they are joined to the file names by literal concatenation. The last argument names the
// tests, so each Name may hold only characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Releases, ReleaseArchive,
                         ::testing::Values(ReleaseCase{"DOS",
                                                       PANELSET_DOS_ZIP,
                                                       true,
                                                       {{"PANELSET.COM", PANELSET_COM}},
                                                       {{"PANELSET.DOC", PANELSET_DOC_DIR "/dos-manual.txt"},
                                                        {"FILE_ID.DIZ", PANELSET_DOC_DIR "/file_id.diz"},
                                                        {"LICENSE.TXT", PANELSET_SOURCE_DIR "/LICENSE"},
                                                        {"LOGON.BAT", PANELSET_DOC_DIR "/examples/LOGON.BAT"},
                                                        {"LOGOFF.BAT", PANELSET_DOC_DIR "/examples/LOGOFF.BAT"}}},
                                           ReleaseCase{
                                               "Windows",
                                               PANELSET_WINDOWS_ZIP,
                                               false,
                                               {{"panelset.exe", PANELSET_EXE}},
                                               {{"PANELSET.TXT", PANELSET_DOC_DIR "/windows-manual.txt"},
                                                {"FILE_ID.DIZ", PANELSET_DOC_DIR "/file_id.diz"},
                                                {"LICENSE.TXT", PANELSET_SOURCE_DIR "/LICENSE"},
                                                {"LOGON.BAT", PANELSET_DOC_DIR "/windows-examples/LOGON.BAT"},
                                                {"LOGOFF.BAT", PANELSET_DOC_DIR "/windows-examples/LOGOFF.BAT"}}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// The manuals

struct ManualCase {
    const char* Name;
    const char* Source;  // as kept in the repository
    // Counted without the CR LF that ends the line.
    std::size_t MostColumns;
    std::size_t MostLines;  // 0: no limit
};

void PrintTo(const ManualCase& c, std::ostream* out) { *out << c.Name; }

class ManualText : public ::testing::TestWithParam<ManualCase> {};

// The text as the archive carries it: code page 437 (here its ASCII part),
// CR LF line ends, within its width.
TEST_P(ManualText, IsPlainDosTextWithinItsWidth) {
    const ManualCase& manual = GetParam();
    const std::string text = AsString(AsDosText(ziptest::ReadFile(manual.Source)));
    // An empty text has no lines, so without this check the loops below would pass having looked
    // at nothing.
    ASSERT_FALSE(text.empty()) << manual.Source;
    std::string fault;
    const std::vector<std::string> lines = DosLines(text, fault);
    EXPECT_EQ(fault, "");
    if (manual.MostLines) {
        EXPECT_LE(lines.size(), manual.MostLines);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), manual.MostColumns) << "line " << i + 1 << ": " << lines[i];
        // Control characters fail too, so a tab (9) is refused and columns must be set with
        // spaces. The unsigned type makes the message show a byte such as 0xC3 as 195 and not as
        // -61.
        for (unsigned char c : lines[i]) EXPECT_TRUE(c >= 32 && c < 127) << "line " << i + 1 << " byte " << int(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Manuals, ManualText,
                         ::testing::Values(ManualCase{"PANELSET_DOC", PANELSET_DOC_DIR "/dos-manual.txt", 79, 0},
                                           ManualCase{"PANELSET_TXT", PANELSET_DOC_DIR "/windows-manual.txt", 79, 0},
                                           ManualCase{"FILE_ID_DIZ", PANELSET_DOC_DIR "/file_id.diz", 45, 8},
                                           ManualCase{"LICENSE_TXT", PANELSET_SOURCE_DIR "/LICENSE", 79, 0},
                                           ManualCase{"LOGON_BAT", PANELSET_DOC_DIR "/examples/LOGON.BAT", 79, 0},
                                           ManualCase{"LOGOFF_BAT", PANELSET_DOC_DIR "/examples/LOGOFF.BAT", 79, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The two full manuals (the file-area description is a short blurb).
class FullManual : public ::testing::TestWithParam<ManualCase> {};

TEST_P(FullManual, DescribesEverySwitchNameAndTheListColumns) {
    const ManualCase& manual = GetParam();
    // The source is searched with its LF line ends, without AsDosText, so that "\n" on both sides
    // of a heading means a line of its own.
    const std::string text = AsString(ziptest::ReadFile(manual.Source));
    const std::string words = Words(text);
    const UsageVocabulary usage = ReadUsageScreen();
    for (const std::string& item : usage.Switches) EXPECT_NE(text.find(item), std::string::npos) << item;
    EXPECT_NE(text.find("/L"), std::string::npos);
    // Names can hold blanks and so be broken over two lines in the manual; they are looked up in
    // the text with its white space evened out. Switches hold no blank and are looked up in the
    // raw text.
    for (const std::string& name : usage.Names) EXPECT_NE(words.find(name), std::string::npos) << name;
    EXPECT_NE(text.find("\n" + ListColumnHeading + "\n"), std::string::npos) << "the list heading from column 1";
    EXPECT_NE(text.find("\n" + ListColumnRule + "\n"), std::string::npos) << "the list rule from column 1";
    // The ranges leave one blank column between fields, at 5, 11, 37 and 60, and end at 79. If the
    // layout of the list changes, these must change along with the heading and the rule.
    for (const char* columns : {"2-4", "6-10", "12-36", "38-59", "61-79"})
        EXPECT_NE(text.find(columns), std::string::npos) << "columns " << columns;
    for (const char* file : {"MAKEWILD.DAT", "NODEINFO.DAT", "PANELSET.ERR"})
        EXPECT_NE(text.find(file), std::string::npos) << file;
}

// IF ERRORLEVEL n holds for n and above: a batch file must test the highest
// code first, or every failure takes the first branch.
TEST_P(FullManual, BatchExampleTestsTheHighestErrorlevelFirst) {
    const ManualCase& manual = GetParam();
    const std::string text = AsString(ziptest::ReadFile(manual.Source));
    const std::regex test(R"(IF ERRORLEVEL (\d+) GOTO)");
    // The levels are collected in the order of the text. With 1 tested first, an exit code of 3
    // would also satisfy it and the branches for 2 and 3 could not be reached.
    std::vector<int> levels;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), test); it != std::sregex_iterator(); ++it)
        levels.push_back(std::stoi((*it)[1]));
    // The comparison is exact, so the whole manual may hold these three tests once: a second
    // example with its own IF ERRORLEVEL n GOTO lines would lengthen the list and fail.
    EXPECT_EQ(levels, (std::vector<int>{3, 2, 1}));
    for (const char* level : {"ERRORLEVEL 0", "ERRORLEVEL 1", "ERRORLEVEL 2", "ERRORLEVEL 3"})
        EXPECT_NE(text.find(level), std::string::npos) << level;
}

INSTANTIATE_TEST_SUITE_P(Manuals, FullManual,
                         ::testing::Values(ManualCase{"PANELSET_DOC", PANELSET_DOC_DIR "/dos-manual.txt", 79, 0},
                                           ManualCase{"PANELSET_TXT", PANELSET_DOC_DIR "/windows-manual.txt", 79, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// The licence and the version every text names

std::string ReadText(const std::string& path) { return AsString(ziptest::ReadFile(path)); }

// The body of LICENSE after its title: what the copyright file must carry.
std::vector<std::string> LicenceLines() {
    std::istringstream lines(ReadText(PANELSET_SOURCE_DIR "/LICENSE"));
    std::vector<std::string> body;
    std::string line;
    // The title is taken off first and must be the whole first line. Blank lines after it are
    // dropped, but those between paragraphs stay, because ExpectMitCopyrightFile has to turn them
    // into " ." lines.
    std::getline(lines, line);
    EXPECT_EQ(line, "MIT License");
    while (std::getline(lines, line)) body.push_back(line);
    while (!body.empty() && body.front().empty()) body.erase(body.begin());
    return body;
}

// Debian's machine-readable form: License: MIT for all files, then a
// stand-alone MIT paragraph holding the text, blank lines written as " .".
void ExpectMitCopyrightFile(const std::string& copyright) {
    // The leading newline ties the match to the start of a line, and the fields must follow one
    // another without a gap.
    EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 the PANELSET developers\nLicense: MIT\n"), std::string::npos)
        << copyright;
    // Builds the stand-alone paragraph from LICENSE itself, so the two texts cannot drift apart
    // unnoticed. Each line gets one leading space, and an empty line becomes " ." because a truly
    // blank line would end the paragraph in this format. The licence field of the "Files: *"
    // paragraph does not match by itself, as the licence text must follow directly.
    std::string paragraph = "\nLicense: MIT\n";
    for (const std::string& line : LicenceLines()) paragraph += line.empty() ? " .\n" : " " + line + "\n";
    EXPECT_NE(copyright.find(paragraph), std::string::npos) << copyright;
}

TEST(Licence, IsMitWithTheProjectsCopyrightLine) {
    const std::vector<std::string> body = LicenceLines();
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body.front(), "Copyright (c) 2026 the PANELSET developers");
    ExpectMitCopyrightFile(ReadText(PANELSET_DOC_DIR "/copyright"));
}

struct NamingCase {
    const char* Name;
    const char* Source;
    std::vector<std::string> Texts;  // each must appear, words compared
};

void PrintTo(const NamingCase& c, std::ostream* out) { *out << c.Name; }

class NamesLicenceAndVersion : public ::testing::TestWithParam<NamingCase> {};

TEST_P(NamesLicenceAndVersion, InItsOwnWords) {
    // Both sides go through Words, so line breaks and indentation do not matter; upper and lower
    // case still do.
    const std::string words = Words(ReadText(GetParam().Source));
    for (const std::string& text : GetParam().Texts) EXPECT_NE(words.find(Words(text)), std::string::npos) << text;
}

// The version is compiled into the wanted texts, so raising it fails these cases until each
// document names the new one. What follows the number (" for", " -" or a closing quote) is part of
// the match, so a longer version that merely starts with the same digits is not accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, NamesLicenceAndVersion,
    ::testing::Values(
        NamingCase{"PANELSET_DOC",
                   PANELSET_DOC_DIR "/dos-manual.txt",
                   {"PANELSET " PANELSET_VERSION " for", "MIT licence", "LICENSE.TXT"}},
        NamingCase{"PANELSET_TXT",
                   PANELSET_DOC_DIR "/windows-manual.txt",
                   {"PANELSET " PANELSET_VERSION " for", "MIT licence", "LICENSE.TXT"}},
        NamingCase{"FILE_ID_DIZ",
                   PANELSET_DOC_DIR "/file_id.diz",
                   {"PANELSET " PANELSET_VERSION " -", "Freeware (MIT licence)", "DOS", "Windows", "Linux"}},
        NamingCase{"ManualPage",
                   PANELSET_DOC_DIR "/panelset.1",
                   {".TH PANELSET 1", "\"panelset " PANELSET_VERSION "\"", "MIT licence", ".SH COPYRIGHT"}},
        NamingCase{
            "SampleHostPage", PANELSET_DOC_DIR "/panelset-sample-host.1", {"\"panelset " PANELSET_VERSION "\""}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Changelog, NewestEntryComesFirst) {
    // With a start position of 0, rfind can match only at the very beginning, so this asks whether
    // the file starts with the current version's entry. Any other text there gives npos and fails.
    EXPECT_EQ(ReadText(PANELSET_DOC_DIR "/changelog").rfind("panelset (" PANELSET_VERSION ") ", 0), 0u);
}

// ---------------------------------------------------------------------------
// The install and the manual page

// `cmake --install` into a folder of its own: the program in bin, the page
// where man looks for it, and the page renders cleanly with everything a
// user looks for in it.
TEST(Install, PutsTheProgramAndAManualPageThatManFinds) {
    if (std::string(PANELSET_MAN).empty() || std::string(PANELSET_GROFF).empty()) {
        SKIP_OUTSIDE_CI("man or groff is not installed (Debian package man-db): the install test is skipped");
    }
    ScratchDir prefix("release");
    // The install copies from the build folder, so the build must be complete before this test
    // runs.
    const CommandResult install = Shell(Quoted(CMAKE_COMMAND) + " --install " + Quoted(PANELSET_BUILD_DIR) +
                                        " --prefix " + Quoted(prefix.Root()));
    ASSERT_EQ(install.ExitCode, 0) << install.Output;

    const fs::path program = prefix.Path("bin/panelset");
    const fs::path page = prefix.Path("share/man/man1/panelset.1.gz");
    ASSERT_TRUE(fs::exists(program)) << install.Output;
    // The program must be executable by users other than its owner, which a plain existence check
    // would not show.
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);
    EXPECT_EQ(Shell("cd " + Quoted(prefix.Root()) + " && " + Quoted(program) + " </dev/null").ExitCode, 0);
    ASSERT_TRUE(fs::exists(page)) << install.Output;
    for (const char* example : {"whos-online.sh", "whos-online-watch.sh", "notify.sh", "panelset-whos-online.service",
                                "cron.d/panelset-whos-online", "logon.sh", "logoff.sh", "LOGON.BAT", "LOGOFF.BAT"})
        EXPECT_TRUE(fs::exists(prefix.Path(std::string("share/doc/panelset/examples/") + example))) << example;

    // MANPATH limits the search to the new prefix, so a page already installed on the machine
    // cannot answer instead. With -w, man prints the path of the page it would show and not its
    // text.
    const CommandResult where = Shell("MANPATH=" + Quoted(prefix.Path("share/man")) + " " + Quoted(PANELSET_MAN) +
                                      " -w panelset");
    ASSERT_EQ(where.ExitCode, 0) << where.Output;
    EXPECT_EQ(where.Output, page.string() + "\n");

    // -ww turns on all of groff's warnings and -z suppresses the formatted page, so whatever is
    // printed is a complaint. The exit code is that of groff, the last command of the pipe.
    const CommandResult warnings = Shell("zcat " + Quoted(page) + " | " + Quoted(PANELSET_GROFF) +
                                         " -man -Tutf8 -ww -z");
    EXPECT_EQ(warnings.ExitCode, 0);
    EXPECT_EQ(warnings.Output, "") << "groff warnings";
    // A fixed locale and width keep the line breaks and the hyphen bytes independent of the
    // machine's settings. -l makes man read the given file instead of searching for a name.
    const CommandResult shown = Shell("LC_ALL=C.UTF-8 MANWIDTH=80 " + Quoted(PANELSET_MAN) + " -l " + Quoted(page));
    ASSERT_EQ(shown.ExitCode, 0) << shown.Output;
    const std::string& text = shown.Output;
    for (const char* heading : {"\nNAME\n", "\nSYNOPSIS\n", "\nDESCRIPTION\n", "\nFILES\n", "\nENVIRONMENT\n",
                                "\nEXIT STATUS\n", "\nEXAMPLES\n", "\nSEE ALSO\n"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading;
    for (const char* item : {"PANELSET_DRIVE_", "NO_COLOR", "PATH", "MAKEWILD.DAT", "NODEINFO.DAT", "PANELSET.ERR",
                             "crontab", "IF ERRORLEVEL", "standard error", "@file"})
        EXPECT_NE(text.find(item), std::string::npos) << item;
    // man hyphenates at the end of a line; the words are whole again without it.
    const std::string words = Words(std::regex_replace(text, std::regex("\xE2\x80\x90\n *"), ""));
    const UsageVocabulary usage = ReadUsageScreen();
    for (const std::string& item : usage.Switches) EXPECT_NE(text.find(item), std::string::npos) << item;
    EXPECT_NE(text.find("/L"), std::string::npos);
    for (const std::string& name : usage.Names) EXPECT_NE(words.find(name), std::string::npos) << name;
    // As man shows them, byte for byte, so that a script author can copy them.
    EXPECT_NE(text.find("       " + ListColumnHeading + "\n"), std::string::npos);
    EXPECT_NE(text.find("       " + ListColumnRule + "\n"), std::string::npos);
    // The newline and the indent of seven spaces tie each code to the start of a line, so a digit
    // in the middle of a sentence does not count.
    for (const char* code : {"\n       0 ", "\n       1 ", "\n       2 ", "\n       3 "})
        EXPECT_NE(text.find(code), std::string::npos) << "exit status" << code;
}

// The first three commands of the page's EXAMPLES, as man shows them, run
// with only the installed programs on PATH: a sample host, an update of
// node 1 and the node list that shows it.
TEST(Install, ExamplesOfTheManualPageGoFromNothingToAnUpdateAndAList) {
    if (std::string(PANELSET_MAN).empty() || std::string(PANELSET_GROFF).empty()) {
        SKIP_OUTSIDE_CI("man or groff is not installed (Debian package man-db): the install test is skipped");
    }
    ScratchDir prefixFolder("release");
    const fs::path prefix = prefixFolder.Root();
    const CommandResult install = Shell(Quoted(CMAKE_COMMAND) + " --install " + Quoted(PANELSET_BUILD_DIR) +
                                        " --prefix " + Quoted(prefix));
    ASSERT_EQ(install.ExitCode, 0) << install.Output;
    const fs::path maker = prefix / "bin/panelset-sample-host";
    ASSERT_TRUE(fs::exists(maker)) << install.Output;
    EXPECT_NE(fs::status(maker).permissions() & fs::perms::others_exec, fs::perms::none);
    const CommandResult where = Shell("MANPATH=" + Quoted(prefix / "share/man") + " " + Quoted(PANELSET_MAN) +
                                      " -w panelset-sample-host");
    EXPECT_EQ(where.Output, (prefix / "share/man/man1/panelset-sample-host.1.gz").string() + "\n");

    const CommandResult shown = Shell("LC_ALL=C.UTF-8 MANWIDTH=80 " + Quoted(PANELSET_MAN) + " -l " +
                                      Quoted(prefix / "share/man/man1/panelset.1.gz"));
    ASSERT_EQ(shown.ExitCode, 0) << shown.Output;
    const std::size_t examples = shown.Output.find("\nEXAMPLES\n");
    ASSERT_NE(examples, std::string::npos);
    std::istringstream lines(shown.Output.substr(examples));
    std::vector<std::string> commands;
    // The size is tested before the next line is read, so reading stops after the third command.
    for (std::string line; commands.size() < 3 && std::getline(lines, line);) {
        // The indentation goes first, then a line counts as a command by how it begins. "panelset"
        // also covers panelset-sample-host. Prose ahead of the commands must therefore not start a
        // line with one of these prefixes, or it would be run as a command.
        const std::string command = std::regex_replace(line, std::regex("^ +"), "");
        if (command.rfind("panelset", 0) == 0 || command.rfind("cd ", 0) == 0 ||
            command.rfind("PANELSET_DRIVE_", 0) == 0)
            commands.push_back(command);
    }
    ASSERT_EQ(commands.size(), 3u) << shown.Output;
    // The host has to be made first, as the commands after it work on its files.
    EXPECT_EQ(commands[0].rfind("panelset-sample-host ", 0), 0u) << commands[0];
    // They open the section: one paragraph that leads to them, nothing else.
    const std::string opening = shown.Output.substr(examples, shown.Output.find(commands[0], examples) - examples);
    // The first and the last blank line are the same one when a single paragraph stands between
    // the heading and the first command. A second paragraph would add another blank line and make
    // the two positions differ.
    EXPECT_EQ(opening.find("\n\n"), opening.rfind("\n\n")) << opening;

    // The page's /tmp/bbs, moved into a folder of this test's own.
    ScratchDir host("release");
    // The commands share one shell, so a cd holds for the ones after it. With set -e the first
    // failure ends the script, and the exit code checked below then speaks for all three. The new
    // prefix comes first on PATH, ahead of the system folders.
    std::string script = "set -e\nexport PATH=" + Quoted((prefix / "bin").string()) + ":/usr/bin:/bin\n";
    for (const std::string& command : commands)
        script += std::regex_replace(command, std::regex("/tmp/bbs"), host.Path("bbs")) + "\n";
    const CommandResult run = Shell("sh -c " + Quoted(script) + " </dev/null");
    ASSERT_EQ(run.ExitCode, 0) << script << run.Output;
    EXPECT_NE(run.Output.find("NODEINFO.DAT is updated."), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("\n*  1  9600 GUEST"), std::string::npos) << "the list shows the update:\n" << run.Output;
}

// ---------------------------------------------------------------------------
// The archive writer refuses what would not survive on a DOS machine

struct RefusalCase {
    const char* Name;
    // Goes into the command line unquoted, so the shell would split several options at their
    // blanks.
    const char* Options;
    // The name inside the archive; it is passed to the writer as NAME=path together with the real
    // file.
    const char* MemberName;
    std::string Content;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.Name; }

class ArchiveWriter : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ArchiveWriter, RefusesAndWritesNothing) {
    const RefusalCase& refusal = GetParam();
    ScratchDir folder("release");
    const fs::path source = folder.Path("member");
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the writer is started. Binary mode keeps the bytes as given.
    std::ofstream(source, std::ios::binary) << refusal.Content;
    const fs::path output = folder.Path("OUT.ZIP");
    const CommandResult run = Shell(Quoted(MKZIP) + " " + Quoted(output) + " " + refusal.Options + " " +
                                    Quoted(std::string(refusal.MemberName) + "=" + source.string()));
    // The code must be exactly 1: a shell that cannot find the program returns 127, which must not
    // pass for a refusal. The "mkzip: " prefix below confirms that the message is the writer's
    // own.
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_NE(run.Output.find("mkzip: "), std::string::npos) << run.Output;
    EXPECT_FALSE(fs::exists(output));
}

// Each case breaks one rule: lower-case letters, nine letters before the dot, four after it, a
// line of 80 characters where the manuals are held to 79, bytes above 126, and a last line without
// its LF.
INSTANTIATE_TEST_SUITE_P(Refusals, ArchiveWriter,
                         ::testing::Values(RefusalCase{"LowerCaseName", "--dos-names", "panelset.com", "x"},
                                           RefusalCase{"LongName", "--dos-names", "PANELSETS.COM", "x"},
                                           RefusalCase{"LongExtension", "--dos-names", "PANELSET.TEXT", "x"},
                                           RefusalCase{"WideLine", "--text", "A.DOC", std::string(80, 'x') + "\n"},
                                           RefusalCase{"NonAsciiByte", "--text", "A.DOC", "caf\xc3\xa9\n"},
                                           RefusalCase{"NoFinalLineEnd", "--text", "A.DOC", "last"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The same sources give the same archive byte for byte under
// SOURCE_DATE_EPOCH, stamped with that moment.
TEST(ArchiveWriterStamp, FollowsSourceDateEpoch) {
    ScratchDir folder("release");
    const fs::path source = folder.Path("member");
    std::ofstream(source, std::ios::binary) << "line\n";
    const fs::path output = folder.Path("OUT.ZIP");
    // 1994-06-21 14:03:27 UTC: the seconds go down to an even number.
    const CommandResult run = Shell("SOURCE_DATE_EPOCH=772207407 " + Quoted(MKZIP) + " " + Quoted(output) +
                                    " --dos-names --text " + Quoted("A.TXT=" + source.string()));
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    std::string error;
    const Archive archive = ziptest::ReadArchive(ziptest::ReadFile(output), error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(archive.Entries.size(), 1u);
    // The year is counted from 1980 in the bits above the month and day: 14, 6 and 21 pack to 7168
    // + 192 + 21 = 7381.
    EXPECT_EQ(archive.Entries[0].Central.Date, (1994 - 1980) << 9 | 6 << 5 | 21);
    // 27 seconds are halved to 13, which reads back as 26. The hour is that of UTC, so the result
    // must not shift with the time zone of the machine.
    EXPECT_EQ(archive.Entries[0].Central.Time, 14 << 11 | 3 << 5 | 13);
    // The source held a bare LF; --text turned it into CR LF on the way in.
    EXPECT_EQ(AsString(archive.Entries[0].Data), "line\r\n");
}

}  // namespace
