/*
 * Turns one line of the settings file at a time into an entry of HostSettings, or into the reason
 * why the line is refused. ReadSettingsLine splits the line at its equals sign, has SettingOfKey
 * find the entry to fill, checks the value and stores it with its line number. The entries
 * themselves remember which keys the file has given, so all lines of one file must go into the
 * same HostSettings.
 */
#include "platform/native/settings_file.h"

#include "platform/native/text_lines.h"

namespace panelset::native {
namespace {

using namespace std::string_view_literals;

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The result is false in every case, so that a caller can word the problem and refuse the line in
// one return statement.
bool Refuse(MessageText& problem, std::string_view words, std::string_view quoted = {}, std::string_view after = {}) {
    problem.Clear();
    problem.Append(words);
    if (!quoted.empty()) {
        problem.Append(" \""sv);
        // The cut keeps a very long key or name in the file from swelling the message.
        problem.Append(quoted.substr(0, 200));
        problem.Append("\""sv);
    }
    problem.Append(after);
    return false;
}

// "drive C" (any blanks between, either case): the letter's index, or -1.
int DriveOfKey(std::string_view key) {
    // Seven characters are the least that hold the word, one blank and a letter, so "driveC" is no
    // drive key. "drive c:" leaves "c:" after trimming, loses its colon and gives 2.
    if (key.size() < 7 || !SameWordIgnoringCase(key.substr(0, 5), "drive"sv) || !Blank(key[5])) return -1;
    std::string_view letter = TrimmedLine(key.substr(5));
    if (letter.size() == 2 && letter[1] == ':') letter.remove_suffix(1);
    if (letter.size() != 1) return -1;
    const char c = letter[0];
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a';
    return -1;
}

Setting* SettingOfKey(std::string_view key, SettingsHost host, HostSettings& settings) {
    if (SameWordIgnoringCase(key, "bbs"sv)) return &settings.Bbs;
    if (SameWordIgnoringCase(key, "log"sv)) return &settings.Log;
    if (host == SettingsHost::Windows) return nullptr;
    if (SameWordIgnoringCase(key, "dosbox"sv)) return &settings.Dosbox;
    const int drive = DriveOfKey(key);
    return drive < 0 ? nullptr : &settings.Drives[drive];
}

bool RefuseKey(std::string_view key, SettingsHost host, MessageText& problem) {
    // Keys that are valid on the other host get their own message here, so that a file carried
    // over from it is not told of a misspelling.
    if (host == SettingsHost::Windows && (DriveOfKey(key) >= 0 || SameWordIgnoringCase(key, "dosbox"sv)))
        return Refuse(problem, "no drive table is read on Windows, where drive letters are real: remove"sv, key);
    const std::string_view keys = host == SettingsHost::Windows ? " (the keys are bbs and log)"sv
                                                                : " (the keys are bbs, drive A to Z, dosbox and log)"sv;
    return Refuse(problem, "unknown key"sv, key, keys);
}

}  // namespace

void AddSettingNote(HostSettings& settings, const MessageText& note) {
    // Notes beyond the eighth are dropped without a sign.
    if (settings.NoteCount < MostSettingNotes) settings.Notes[settings.NoteCount++] = note;
}

bool IsAbsoluteHostName(std::string_view name, SettingsHost host) {
    if (host == SettingsHost::Linux) return !name.empty() && name[0] == '/';
    const bool unc = name.size() > 2 && (name[0] == '\\' || name[0] == '/') && (name[1] == '\\' || name[1] == '/');
    // Setting bit 0x20 folds capitals to small letters. The slash is required because "C:name"
    // depends on the current directory of that drive.
    const bool letter = name.size() > 2 && ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z') && name[1] == ':' &&
                        (name[2] == '\\' || name[2] == '/');
    return unc || letter;
}

bool ReadSettingsLine(std::string_view line, uint32_t number, SettingsHost host, HostSettings& settings,
                      MessageText& problem) {
    // An editor may begin a UTF-8 file with its byte order mark.
    if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF"sv) line.remove_prefix(3);
    const std::string_view text = TrimmedLine(line);
    if (text.empty() || text[0] == '#') return true;
    // Only the first equals sign splits the line, so "bbs = /srv/a=b" gives the value "/srv/a=b".
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return Refuse(problem, "not a setting: a line is \"key = value\", a comment after \"#\" or blank"sv);
    const std::string_view key = TrimmedLine(text.substr(0, equals));
    const std::string_view value = TrimmedLine(text.substr(equals + 1));
    if (key.empty()) return Refuse(problem, "a setting without a key: a line is \"key = value\""sv);
    Setting* setting = SettingOfKey(key, host, settings);
    if (setting == nullptr) return RefuseKey(key, host, problem);
    // "drive C" and "drive c:" reach the same entry and so count as one key. A value from any
    // other source is overwritten, so whatever must win over the file has to be stored after it is
    // read.
    if (setting->From == SettingFrom::SettingsFile) {
        MessageText before;
        before.Assign(" is given a second time (first on line "sv);
        before.AppendNumber(setting->Line);
        before.Append(")"sv);
        return Refuse(problem, "the key"sv, key, before.View());
    }
    if (value.empty()) return Refuse(problem, "the key"sv, key, " has no value"sv);
    if (!IsAbsoluteHostName(value, host))
        return Refuse(problem, "not an absolute name:"sv, value,
                      host == SettingsHost::Linux ? " (a name here begins with /)"sv
                                                  : " (a name here begins with a drive, C:\\, or \\\\server)"sv);
    if (!setting->Value.Assign(value)) return Refuse(problem, "the name is too long for the program"sv);
    // Set only once the value is accepted: a refused line leaves the recorded origin as it was.
    setting->From = SettingFrom::SettingsFile;
    setting->Line = number;
    return true;
}

void NameFileLine(MessageText& out, std::string_view file, uint32_t line, std::string_view problem) {
    out.Clear();
    out.Append(file);
    if (line > 0) {
        out.Append(":"sv);
        out.AppendNumber(line);
    }
    out.Append(": "sv);
    out.Append(problem);
}

}  // namespace panelset::native
