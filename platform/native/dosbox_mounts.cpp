/*
 * Turns DOSBox configuration lines into drive entries, one line a call. ReadDosboxLine follows the
 * sections, splits a line of [autoexec] into words and hands a "mount" to ReadMount and then
 * ApplyMount, which changes the drive table, adds a note or refuses the line. Lines must come in
 * file order with the same DosboxReading and HostSettings, since the current section and the
 * drives already taken carry over from call to call.
 */
#include "platform/native/dosbox_mounts.h"

#include "platform/native/text_lines.h"

namespace panelset::native {
namespace {

using namespace std::string_view_literals;

// Words past the sixteenth are dropped without a message.
constexpr size_t MostWords = 16;

// The words are views into the caller's line and own nothing, as are the folder and type in Mount,
// so they must not outlive that line.
struct Words {
    std::string_view Word[MostWords];
    size_t Count = 0;
};

// Words split at blanks; a word in double quotes keeps its blanks, without
// the quotes, as DOSBox's command line takes it.
Words SplitWords(std::string_view text) {
    Words words;
    size_t at = 0;
    while (at < text.size() && words.Count < MostWords) {
        if (text[at] == ' ' || text[at] == '\t') {
            ++at;
            continue;
        }
        size_t end = at;
        if (text[at] == '"') {
            // A quote that is never closed takes the rest of the line; `at` then lands one past
            // the end, which stops the loop. A quote counts only at the start of a word.
            end = text.find('"', at + 1);
            if (end == std::string_view::npos) end = text.size();
            words.Word[words.Count++] = text.substr(at + 1, end - at - 1);
            at = end + 1;
            continue;
        }
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        words.Word[words.Count++] = text.substr(at, end - at);
        at = end;
    }
    return words;
}

// These options use up the next word. Were one missing here, its value would be counted as the
// drive or the folder.
bool TakesValue(std::string_view option) {
    for (std::string_view known : {"-t"sv, "-size"sv, "-freesize"sv, "-label"sv, "-usecd"sv})
        if (SameWordIgnoringCase(option, known)) return true;
    return false;
}

// "c" or "c:": the drive's index, or -1.
int DriveOfWord(std::string_view word) {
    if (word.size() == 2 && word[1] == ':') word.remove_suffix(1);
    if (word.size() != 1) return -1;
    // Setting bit 0x20 turns a capital into its small letter: "C:" gives 'c' and index 2.
    const char c = static_cast<char>(word[0] | 0x20);
    return c >= 'a' && c <= 'z' ? c - 'a' : -1;
}

struct Mount {
    int Drive = -1;
    std::string_view Folder;
    std::string_view Type;
    bool Unmount = false;
};

// Options may stand anywhere after the command; of the other words the first is the drive, the
// second the folder, and more are ignored. `mount -t dir d /srv` gives type "dir", drive 3 and
// folder "/srv". "-u" takes no value, so the word after it is read as the drive.
Mount ReadMount(const Words& words) {
    Mount mount;
    int plain = 0;
    for (size_t i = 1; i < words.Count; ++i) {
        const std::string_view word = words.Word[i];
        if (!word.empty() && word[0] == '-') {
            if (SameWordIgnoringCase(word, "-u"sv)) mount.Unmount = true;
            if (TakesValue(word) && i + 1 < words.Count) {
                if (SameWordIgnoringCase(word, "-t"sv)) mount.Type = words.Word[i + 1];
                ++i;
            }
            continue;
        }
        if (plain == 0) mount.Drive = DriveOfWord(word);
        if (plain == 1) mount.Folder = word;
        ++plain;
    }
    return mount;
}

void Note(HostSettings& settings, uint32_t number, std::string_view words, char letter) {
    MessageText note;
    note.Assign("line "sv);
    note.AppendNumber(number);
    note.Append(": "sv);
    note.Append(words);
    // The letter is a single char with no NUL behind it, so it is passed as a view of length 1.
    note.Append({&letter, 1});
    note.Append(": is skipped, it is no folder of this host"sv);
    AddSettingNote(settings, note);
}

// Returns false in every case, so that a caller can set the problem and fail in one statement.
bool Refuse(MessageText& problem, std::string_view words, std::string_view folder, std::string_view after) {
    problem.Assign(words);
    problem.Append(" \""sv);
    problem.Append(folder.substr(0, 200));
    problem.Append("\""sv);
    problem.Append(after);
    return false;
}

// "~" and "~/..." stand for the home folder, as the shell DOSBox was
// started from would have them.
bool ExpandedFolder(std::string_view folder, std::string_view home, HostPathText& out, MessageText& problem) {
    // Only the run's own home is expanded. "~name/x" is not matched here and is refused below as
    // relative.
    const bool tilde = folder == "~"sv || folder.substr(0, 2) == "~/"sv;
    if (tilde && home.empty())
        return Refuse(problem, "the folder"sv, folder, " names the home folder, but HOME is not set"sv);
    if (!tilde && (folder.empty() || folder[0] != '/'))
        return Refuse(problem, "the folder"sv, folder,
                      " is relative: DOSBox takes it from the folder it was started in, which PANELSET cannot know;"
                      " write it from / (or from ~)"sv);
    // Dropping just the "~" keeps the slash: home "/home/u" and "~/doors" give "/home/u/doors",
    // and "~" alone gives the home folder itself.
    const bool fits = tilde ? out.Assign(home) && out.Append(folder.substr(1)) : out.Assign(folder);
    if (!fits) return Refuse(problem, "the folder"sv, folder.substr(0, 40), " is too long for the program"sv);
    return true;
}

// The order of the tests matters. A special mount is noted before its folder is looked at, so a
// relative folder there is no error; a plain mount has its folder checked even when the drive is
// already given.
bool ApplyMount(const Mount& mount, uint32_t number, DosboxReading& reading, HostSettings& settings,
                MessageText& problem) {
    if (mount.Drive < 0) return true;  // "mount" alone lists the drives
    Setting& drive = settings.Drives[mount.Drive];
    const char letter = static_cast<char>('A' + mount.Drive);
    if (mount.Unmount) {
        // Only a drive that came from the DOSBox file is let go; one from another source stays.
        // Once cleared, the drive can be taken by a later mount.
        if (drive.From == SettingFrom::DosboxFile) drive = Setting{};
        return true;
    }
    if (mount.Folder.empty()) return true;  // "mount c" tells what C: is
    if (!mount.Type.empty() && !SameWordIgnoringCase(mount.Type, "dir"sv) &&
        !SameWordIgnoringCase(mount.Type, "floppy"sv) && !SameWordIgnoringCase(mount.Type, "hdd"sv)) {
        Note(settings, number,
             SameWordIgnoringCase(mount.Type, "cdrom"sv) ? "a CD-ROM mount of "sv : "a special mount of "sv, letter);
        return true;
    }
    HostPathText folder;
    if (!ExpandedFolder(mount.Folder, reading.Home, folder, problem)) return false;
    // The settings file's own drive line is the sysop's word over DOSBox's,
    // and DOSBox refuses to mount a drive twice.
    if (drive.Given()) return true;
    // The source is stored with the folder because a later "mount -u" tests it, and the line
    // number tells where the entry came from.
    drive.Value = folder;
    drive.From = SettingFrom::DosboxFile;
    drive.Line = number;
    return true;
}

}  // namespace

bool ReadDosboxLine(std::string_view line, uint32_t number, DosboxReading& reading, HostSettings& settings,
                    MessageText& problem) {
    std::string_view text = TrimmedLine(line);
    if (!text.empty() && text.front() == '[') {
        // A header other than [autoexec] ends the section, so a "mount" below it is not read.
        reading.InAutoexec = SameWordIgnoringCase(TrimmedLine(text), "[autoexec]"sv);
        return true;
    }
    if (!reading.InAutoexec || text.empty() || text[0] == '#') return true;
    // In a batch file a leading "@" only keeps the command from being echoed, so "@mount" counts
    // as "mount".
    if (text[0] == '@') text.remove_prefix(1);
    const Words words = SplitWords(text);
    if (words.Count == 0) return true;
    if (SameWordIgnoringCase(words.Word[0], "imgmount"sv)) {
        // An image may be mounted under a number instead of a letter; "imgmount 2" gives -1 here
        // and leaves no note.
        const int drive = words.Count > 1 ? DriveOfWord(words.Word[1]) : -1;
        if (drive >= 0) Note(settings, number, "an image mounted as "sv, static_cast<char>('A' + drive));
        return true;
    }
    if (!SameWordIgnoringCase(words.Word[0], "mount"sv)) return true;
    return ApplyMount(ReadMount(words), number, reading, settings, problem);
}

}  // namespace panelset::native
