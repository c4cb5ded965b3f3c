/*
 * Checks how host settings are filled from two sources, the settings file and the mounts of a
 * DOSBox configuration, and how text is cut into lines for such readers. Both readers take one
 * line at a time and write into the same HostSettings, so whichever gives a drive first keeps it.
 * Each value carries its line number, and a refused line leaves its reason in a MessageText.
 * ReadDosbox and Drive turn a whole configuration into short strings such as "/srv/bbs@5" that the
 * tests compare. The last test feeds ForEachTextLine from a reader that returns a few bytes per
 * call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/native/dosbox_mounts.h"
#include "platform/native/settings_file.h"
#include "platform/native/text_lines.h"

namespace panelset::native {
namespace {

// The host is part of the case because it decides the outcome: "drive c = /srv/bbs" is taken on
// Linux, while a drive line on Windows is refused.
struct LineCase {
    const char* Line;
    SettingsHost Host;
    const char* Refusal;  // part of the problem, nullptr when the line is taken
};

TEST(SettingsFile, EachLineIsTakenOrRefusedWithItsReason) {
    // The byte order mark stands in a literal of its own because a hex escape takes every hex
    // digit after it: "\xBFbbs" would swallow both letters b.
    const LineCase cases[] = {
        {"", SettingsHost::Linux, nullptr},
        {"   # bbs = relative", SettingsHost::Linux, nullptr},
        {"bbs = /srv/bbs/WC", SettingsHost::Linux, nullptr},
        {"\xEF\xBB\xBF"
         "bbs = /srv/bbs/WC",
         SettingsHost::Linux, nullptr},
        {"\tBBS=/srv/bbs/WC \r", SettingsHost::Linux, nullptr},
        {"drive c = /srv/bbs", SettingsHost::Linux, nullptr},
        {"drive  D: = /srv/d", SettingsHost::Linux, nullptr},
        {"dosbox = /home/bbs/.dosbox/dosbox.conf", SettingsHost::Linux, nullptr},
        {"log = /var/log/panelset.err", SettingsHost::Linux, nullptr},
        {"bbs = C:\\WC", SettingsHost::Windows, nullptr},
        {"log = \\\\server\\share\\panelset.err", SettingsHost::Windows, nullptr},
        {"bbs /srv/bbs", SettingsHost::Linux, "not a setting"},
        {"= /srv/bbs", SettingsHost::Linux, "without a key"},
        {"bbs =", SettingsHost::Linux, "\"bbs\" has no value"},
        {"bss = /srv/bbs", SettingsHost::Linux, "unknown key \"bss\" (the keys are bbs, drive A to Z, dosbox and log)"},
        {"drive 1 = /srv", SettingsHost::Linux, "unknown key \"drive 1\""},
        {"driveC = /srv", SettingsHost::Linux, "unknown key \"driveC\""},
        {"bbs = WC", SettingsHost::Linux, "not an absolute name: \"WC\""},
        {"bbs = ~/WC", SettingsHost::Linux, "not an absolute name"},
        {"bbs = WC", SettingsHost::Windows, "not an absolute name"},
        {"drive C = /srv", SettingsHost::Windows, "drive letters are real"},
        {"dosbox = C:\\dosbox.conf", SettingsHost::Windows, "drive letters are real"},
    };
    for (const LineCase& c : cases) {
        // Fresh settings for each case, since a key given twice is refused and many cases set bbs.
        HostSettings settings;
        MessageText problem;
        const bool taken = ReadSettingsLine(c.Line, 1, c.Host, settings, problem);
        EXPECT_EQ(taken, c.Refusal == nullptr) << c.Line << ": " << std::string(problem.View());
        if (c.Refusal) EXPECT_NE(problem.View().find(c.Refusal), std::string_view::npos) << std::string(problem.View());
    }
}

TEST(SettingsFile, KeepsEachValueWithItsLineAndRefusesAKeyGivenTwice) {
    HostSettings settings;
    MessageText problem;
    ASSERT_TRUE(ReadSettingsLine("bbs = /srv/bbs/WC", 2, SettingsHost::Linux, settings, problem));
    ASSERT_TRUE(ReadSettingsLine("drive c = /srv/bbs", 3, SettingsHost::Linux, settings, problem));
    EXPECT_EQ(settings.Bbs.Value.View(), "/srv/bbs/WC");
    EXPECT_EQ(settings.Bbs.From, SettingFrom::SettingsFile);
    EXPECT_EQ(settings.Bbs.Line, 2u);
    // Drives is indexed by letter from A = 0, so the lower-case "c" of the line lands in slot 2.
    EXPECT_EQ(settings.Drives[2].Value.View(), "/srv/bbs");
    EXPECT_EQ(settings.Drives[2].Line, 3u);
    EXPECT_FALSE(settings.Drives[3].Given());
    // Keys are compared without regard to case. The message quotes the second spelling but names
    // the line of the first, 3 and not 9.
    EXPECT_FALSE(ReadSettingsLine("Drive C = /srv/other", 9, SettingsHost::Linux, settings, problem));
    EXPECT_EQ(problem.View(), "the key \"Drive C\" is given a second time (first on line 3)");
    MessageText line;
    NameFileLine(line, "/etc/panelset.conf", 9, problem.View());
    EXPECT_EQ(line.View().substr(0, 21), "/etc/panelset.conf:9:");
}

// A DOSBox configuration read line by line: the drives it mounts and the
// notes, or the first refusal as "LINE: problem".
struct DosboxResult {
    HostSettings Settings;
    // Empty when every line was taken.
    std::string Refusal;
};

DosboxResult ReadDosbox(const std::string& text, std::string_view home = "/home/bbs",
                        const char* settingsDriveC = nullptr) {
    DosboxResult result;
    MessageText problem;
    // This has to come before the mounts are read: a drive that is already given is not replaced
    // by a later mount.
    if (settingsDriveC) {
        std::string line = std::string("drive C = ") + settingsDriveC;
        EXPECT_TRUE(ReadSettingsLine(line, 4, SettingsHost::Linux, result.Settings, problem));
    }
    // One reading serves the whole text, because a mount line counts only under the section header
    // that came before it.
    DosboxReading reading;
    reading.Home = home;
    size_t at = 0;
    uint32_t number = 0;
    // A line feed at the very end starts no further line: at then equals the size and the loop
    // stops.
    while (at < text.size() && result.Refusal.empty()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (!ReadDosboxLine(text.substr(at, end - at), ++number, reading, result.Settings, problem))
            result.Refusal = std::to_string(number) + ": " + std::string(problem.View());
        at = end + 1;
    }
    return result;
}

// Takes an upper-case letter, as the index is its distance from 'A'. Gives "-" for a drive that is
// not given, otherwise folder and line, as in "/srv/d@3".
std::string Drive(const DosboxResult& result, char letter) {
    const Setting& drive = result.Settings.Drives[letter - 'A'];
    if (!drive.Given()) return "-";
    return std::string(drive.Value.View()) + "@" + std::to_string(drive.Line);
}

TEST(DosboxMounts, FoldersOfTheAutoexecMountsAreTheDriveTable) {
    const DosboxResult result = ReadDosbox(
        "[sdl]\n"
        "mount x /not/autoexec\n"
        "[AUTOEXEC]\r\n"
        "# mount y /a/comment\n"
        "mount c /srv/bbs\r\n"
        "@MOUNT D \"/srv/with space\" -t dir\n"
        "mount -t dir -label DOORS e ~/doors\n"
        "mount f ~\n"
        "mount c /srv/second\n"
        "mount g /srv/g\n"
        "mount -u g\n"
        "mount h: /srv/h -freesize 100\n"
        "echo mount i /srv/i\n"
        "[render]\n"
        "mount j /srv/j\n");
    // Checked first because a refusal ends the reading, and the drives after it would look
    // unmounted.
    ASSERT_EQ(result.Refusal, "");
    EXPECT_EQ(Drive(result, 'X'), "-");
    EXPECT_EQ(Drive(result, 'Y'), "-");
    EXPECT_EQ(Drive(result, 'C'), "/srv/bbs@5");  // a drive keeps its first folder, as in DOSBox
    EXPECT_EQ(Drive(result, 'D'), "/srv/with space@6");
    EXPECT_EQ(Drive(result, 'E'), "/home/bbs/doors@7");
    EXPECT_EQ(Drive(result, 'F'), "/home/bbs@8");
    EXPECT_EQ(Drive(result, 'G'), "-");
    EXPECT_EQ(Drive(result, 'H'), "/srv/h@12");
    EXPECT_EQ(Drive(result, 'I'), "-");
    EXPECT_EQ(Drive(result, 'J'), "-");
    // Lines that are passed over, such as the second mount of C or the echo, leave no note.
    EXPECT_EQ(result.Settings.NoteCount, 0);
}

TEST(DosboxMounts, ImagesAndCdsAreSkippedWithANote) {
    const DosboxResult result = ReadDosbox(
        "[autoexec]\n"
        "mount d /media/cdrom -t cdrom\n"
        "imgmount e /srv/disk.img -t hdd\n"
        "mount f /srv/f\n");
    ASSERT_EQ(result.Refusal, "");
    EXPECT_EQ(Drive(result, 'D'), "-");
    EXPECT_EQ(Drive(result, 'E'), "-");
    EXPECT_EQ(Drive(result, 'F'), "/srv/f@4");
    // An assertion that stops the test, since the notes are indexed next.
    ASSERT_EQ(result.Settings.NoteCount, 2);
    EXPECT_EQ(result.Settings.Notes[0].View(), "line 2: a CD-ROM mount of D: is skipped, it is no folder of this host");
    EXPECT_EQ(result.Settings.Notes[1].View(),
              "line 3: an image mounted as E: is skipped, it is no folder of this host");
}

TEST(DosboxMounts, TheSettingsFilesOwnDriveLineWins) {
    const DosboxResult result = ReadDosbox("[autoexec]\nmount c /srv/dosbox\nmount d /srv/d\n", "/home/bbs",
                                           "/srv/bbs");
    // The two line numbers belong to different files: 4 is the settings file's line, 3 that of the
    // DOSBox text.
    EXPECT_EQ(Drive(result, 'C'), "/srv/bbs@4");
    EXPECT_EQ(Drive(result, 'D'), "/srv/d@3");
}

TEST(DosboxMounts, AFolderThatCannotBeKnownIsRefusedWithItsLine) {
    struct Case {
        const char* Text;
        std::string_view Home;
        // The start of the expected refusal, or "" when the text must be taken, as with a relative
        // folder outside [autoexec].
        const char* Refusal;
    } cases[] = {
        {"[autoexec]\nmount c /srv\nmount d bbs\n", "/home/bbs", "3: the folder \"bbs\" is relative"},
        {"[autoexec]\nmount d \"../bbs dir\"\n", "/home/bbs", "2: the folder \"../bbs dir\" is relative"},
        {"[autoexec]\nmount d ~/bbs\n", "", "2: the folder \"~/bbs\" names the home folder, but HOME is not set"},
        {"[autoexec]\nmount d ~bbs/x\n", "/home/bbs", "2: the folder \"~bbs/x\" is relative"},
        {"[dosbox]\nmount d bbs\n", "/home/bbs", ""},
    };
    for (const Case& c : cases) {
        const DosboxResult result = ReadDosbox(c.Text, c.Home);
        EXPECT_EQ(result.Refusal.substr(0, std::string(c.Refusal).size()), c.Refusal) << c.Text;
        // For an empty expectation the comparison above sets "" against "" and would pass with any
        // refusal, so the whole text is checked here.
        if (*c.Refusal == '\0') EXPECT_EQ(result.Refusal, "");
    }
}

TEST(TextLines, SplitsAtLineFeedsAcrossReadsAndCutsALineTooLong) {
    // With "third " in front, the line is 16 bytes over the limit.
    const std::string longLine(LongestTextLine + 10, 'x');
    const std::string text = "first\r\n\nthird " + longLine + "\nlast";
    size_t at = 0;
    std::vector<std::string> lines;
    std::vector<bool> cuts;
    const bool read = ForEachTextLine(
        [&](char* buffer, size_t capacity) -> long {
            // Seven bytes a call make lines span reads: the first call gives "first\r\n", the
            // second "\nthird ". At the end of the text the count is 0.
            const size_t count = std::min<size_t>({capacity, 7, text.size() - at});  // a reader that gives little
            text.copy(buffer, count, at);
            at += count;
            return static_cast<long>(count);
        },
        [&](std::string_view line, uint32_t number, bool cut) {
            // Holds only while the line is not yet stored: the first arrives as number 1 with
            // lines empty.
            EXPECT_EQ(number, lines.size() + 1);
            lines.emplace_back(line);
            cuts.push_back(cut);
            return true;
        });
    EXPECT_TRUE(read);
    // Four lines also mean that the rest of the cut line is dropped, not passed on as a line of
    // its own.
    ASSERT_EQ(lines.size(), 4u);
    // Trimmed before comparing, because the text has a carriage return ahead of this line feed.
    EXPECT_EQ(TrimmedLine(lines[0]), "first");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2].size(), LongestTextLine);
    EXPECT_TRUE(cuts[2]);
    EXPECT_FALSE(cuts[0] || cuts[1] || cuts[3]);
    // The last line arrives though no line feed ends it.
    EXPECT_EQ(lines[3], "last");
    // A reader that answers -1 makes the whole call fail, even with a callback that accepts
    // everything.
    EXPECT_FALSE(ForEachTextLine([](char*, size_t) -> long { return -1; },
                                 [](std::string_view, uint32_t, bool) { return true; }));
}

}  // namespace
}  // namespace panelset::native
