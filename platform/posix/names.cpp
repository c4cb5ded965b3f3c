#include "platform/posix/names.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/platform.h"
#include "platform/posix/cp437.h"
#include "state/text.h"

namespace panelset::posix {
namespace {

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The drive a name's "X:" picks (0 = A), -1 for a character that is no
// drive letter.
int DriveOfLetter(char letter) {
    const char upper = UpperAscii(letter);
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

// Holds one successful answer at most; a missing name is never remembered, so asking for it again
// goes to the host again.
std::optional<SeenEntry> LastSeen;

std::optional<EntryInfo> StatHost(const std::string& path) {
    // The same name looked up twice in a row (the probe of a name, then of
    // its full form) is asked about once; an open or a close in between
    // forgets the answer.
    if (LastSeen && LastSeen->HostPath == path) return LastSeen->Info;
    struct stat info;
    LastSeen.reset();
    if (stat(path.c_str(), &info) != 0) {
        // Links that lead round in a loop are an entry all the same, one
        // that no open can use: not a name that is missing.
        if (errno != ELOOP) return std::nullopt;
        info = {};
    }
    EntryKind kind = S_ISDIR(info.st_mode)   ? EntryKind::Directory
                     : S_ISREG(info.st_mode) ? EntryKind::File
                                             : EntryKind::Other;
    const EntryInfo entry{kind, static_cast<uint64_t>(info.st_size), static_cast<int64_t>(info.st_mtime),
                          (info.st_mode & S_IWUSR) == 0};
    LastSeen = SeenEntry{path, entry};
    return entry;
}

std::vector<std::string> ListHost(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    // A directory that cannot be opened looks like an empty one, so a search in it ends as "no
    // match" rather than as an error of its own.
    if (!dir) return names;
    while (dirent* entry = readdir(dir))
        if (!IsDotName(entry->d_name)) names.emplace_back(entry->d_name);
    closedir(dir);
    // Directory order differs between file systems; a fixed order makes the
    // first case-blind match the same on every host.
    std::sort(names.begin(), names.end());
    return names;
}

// A wrong kind is reported just like a missing entry. That lets LookUpEntry pass over a file
// "data" and go on to a directory "DATA" when only directories will do.
std::optional<EntryInfo> Qualifying(const DirectoryView& view, const std::string& path, bool directoriesOnly) {
    auto info = view.Stat(path);
    if (!info || (directoriesOnly && info->Kind != EntryKind::Directory)) return std::nullopt;
    return info;
}

bool Qualifies(const DirectoryView& view, const std::string& path, bool directoriesOnly) {
    return Qualifying(view, path, directoriesOnly).has_value();
}

// Built in one string, joined as JoinHostPath joins: each walk asks for it.
std::string HostPathOf(const DriveTable& drives, int drive, const std::vector<std::string>& names) {
    std::string path;
    size_t length = drives.Roots[drive].size();
    for (const std::string& name : names) length += 1 + name.size();
    path.reserve(length);
    path = drives.Roots[drive];
    for (const std::string& name : names) {
        if (path.empty() || path.back() != '/') path += '/';
        path += name;
    }
    return path;
}

// While a walk follows the current directory down, a name that folds to the
// current directory's own name there is that directory, even if another
// spelling exists too: the DOS name of the current directory must lead back
// to it, whatever the case of its letters.
std::optional<std::string> CurrentDirectoryStep(const DriveTable& drives, int drive,
                                                const std::vector<std::string>& names, std::string_view component) {
    const std::vector<std::string>& current = drives.CurrentDirectory;
    // The size test guards both the comparison and the index below. With current directory {"srv",
    // "wc"} and names {"srv"}, the component "WC" yields "wc"; once names holds both parts there
    // is no next one to offer.
    if (drive != drives.CurrentDrive || names.size() >= current.size()) return std::nullopt;
    if (!std::equal(names.begin(), names.end(), current.begin())) return std::nullopt;
    const std::string& next = current[names.size()];
    if (FoldDosName(Utf8ToCp437(next)) != FoldDosName(component)) return std::nullopt;
    return next;
}

}  // namespace

std::optional<SeenEntry> TakeLastSeen() {
    std::optional<SeenEntry> seen;
    // Swapping with an empty optional is what empties LastSeen; a plain move would leave it
    // engaged with a moved-from path.
    seen.swap(LastSeen);
    return seen;
}

const DirectoryView& HostDirectoryView() {
    static const DirectoryView view{StatHost, ListHost};
    return view;
}

DosName ParseDosName(std::string_view name) {
    DosName parsed;
    if (name.size() >= 2 && name[1] == ':') {
        parsed.Drive = DriveOfLetter(name[0]);
        if (parsed.Drive >= 0) name.remove_prefix(2);
    }
    if (!name.empty() && IsSeparator(name[0])) {
        parsed.FromRoot = true;
        name.remove_prefix(1);
    }
    std::string component;
    for (char c : name) {
        if (IsSeparator(c)) {
            if (!component.empty()) parsed.Components.push_back(component);
            component.clear();
        } else {
            component += c;
        }
    }
    parsed.Components.push_back(component);
    return parsed;
}

std::string FoldDosName(std::string_view cp437) {
    std::string folded = UpperCaseAscii(std::string(cp437));
    // "." and ".." are exempt because dropping their dots would leave an empty name.
    if (!IsDotName(folded))
        while (!folded.empty() && folded.back() == '.') folded.pop_back();
    return folded;
}

// The exact spelling costs one Stat; the directory is listed only when that fails. Among several
// case-blind matches the order of List decides, and a match of the wrong kind does not end the
// search.
std::optional<HostEntry> LookUpEntry(const DirectoryView& view, const std::string& hostDirectory,
                                     std::string_view request, bool directoriesOnly) {
    const std::string exact = Cp437NameToUtf8(request);
    if (auto info = Qualifying(view, JoinHostPath(hostDirectory, exact), directoriesOnly))
        return HostEntry{exact, *info};
    const std::string wanted = FoldDosName(request);
    for (auto& name : view.List(hostDirectory)) {
        if (FoldDosName(Utf8ToCp437(name)) != wanted) continue;
        if (auto info = Qualifying(view, JoinHostPath(hostDirectory, name), directoriesOnly))
            return HostEntry{name, *info};
    }
    return std::nullopt;
}

std::optional<std::string> FindEntry(const DirectoryView& view, const std::string& hostDirectory,
                                     std::string_view request, bool directoriesOnly) {
    auto found = LookUpEntry(view, hostDirectory, request, directoriesOnly);
    if (!found) return std::nullopt;
    return found->Name;
}

uint16_t MissingNameError(const DirectoryView& view, const ResolvedName& where) {
    if (!where.UncheckedRoot.empty() && !Qualifies(view, std::string(where.UncheckedRoot), true))
        return DosPathNotFound;
    return DosFileNotFound;
}

NameWalk WalkDosName(const DriveTable& drives, const DirectoryView& view, const DosName& parsed, size_t count,
                     bool pastMissing) {
    NameWalk walk;
    walk.Drive = parsed.Drive < 0 ? drives.CurrentDrive : parsed.Drive;
    if (!parsed.FromRoot && walk.Drive == drives.CurrentDrive) walk.Names = drives.CurrentDirectory;
    // The index of the name's own last component, whatever `count` is: a component before it must
    // be a directory, while the last, if walked at all, may be of any kind.
    const size_t last = parsed.Components.size() - 1;
    for (size_t i = 0; i < count; ++i) {
        const std::string& component = parsed.Components[i];
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            // Removes a name without asking the host. After a missing name under `pastMissing`
            // this may climb back to an existing directory, yet Missing stays set.
            if (!walk.Names.empty()) walk.Names.pop_back();
            continue;
        }
        std::optional<std::string> found;
        // A step along the current directory asks nothing of the host, so LookedUp stays false.
        // After the first missing name both searches are skipped and the rest is only converted.
        if (!walk.Missing) found = CurrentDirectoryStep(drives, walk.Drive, walk.Names, component);
        if (!walk.Missing && !found) {
            found = FindEntry(view, HostPathOf(drives, walk.Drive, walk.Names), component, i < last);
            walk.LookedUp = true;
        }
        if (!found) {
            walk.Missing = true;
            if (!pastMissing) return walk;
        }
        walk.Names.push_back(found ? *found : Cp437NameToUtf8(component));
    }
    return walk;
}

std::string WalkedPath(const DriveTable& drives, const NameWalk& walk) {
    return HostPathOf(drives, walk.Drive, walk.Names);
}

namespace {

std::string_view WithoutTrailingDots(std::string_view name) {
    while (!name.empty() && name.back() == '.') name.remove_suffix(1);
    return name;
}

// FoldDosName(a) == FoldDosName(b) for two ASCII names other than "." and
// "..", without building either.
bool SameAsciiDosName(std::string_view a, std::string_view b) {
    a = WithoutTrailingDots(a);
    b = WithoutTrailingDots(b);
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

// The directory of a name whose walk asks the host nothing: a name with no
// directory part, or one whose directory part spells a leading part of the
// current directory from the root (each step of it the current directory's
// own, as CurrentDirectoryStep takes it).  The answer is the walk's, got
// without its copies; false leaves any other name to the walk.  Names in
// use are of this kind: MAKEWILD.DAT in the current directory, NODEINFO.DAT
// in the BBS folder the run stands in.
bool ResolvedWithoutLookUp(const DriveTable& drives, std::string_view dosName, ResolvedName& resolved) {
    int drive = drives.CurrentDrive;
    if (dosName.size() >= 2 && dosName[1] == ':') {
        drive = DriveOfLetter(dosName[0]);
        if (drive < 0) return false;
        dosName.remove_prefix(2);
    }
    const bool fromRoot = !dosName.empty() && IsSeparator(dosName[0]);
    if (fromRoot) dosName.remove_prefix(1);
    const std::string& root = drives.Roots[drive];
    if (root.empty()) {
        resolved.Error = DosPathNotFound;
        return true;
    }
    size_t finalAt = dosName.size();
    while (finalAt > 0 && !IsSeparator(dosName[finalAt - 1])) --finalAt;
    const std::vector<std::string>& current = drives.CurrentDirectory;
    const bool fromCurrent = !fromRoot && drive == drives.CurrentDrive;
    size_t steps = 0;  // names of the current directory gone down
    size_t at = 0;
    while (at < finalAt) {
        size_t end = at;
        while (!IsSeparator(dosName[end])) ++end;
        const std::string_view name = dosName.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name == ".") continue;
        if (!fromRoot || drive != drives.CurrentDrive || steps >= current.size() || name == "..") return false;
        if (!IsAscii(name) || !IsAscii(current[steps]) || !SameAsciiDosName(name, current[steps])) return false;
        ++steps;
    }
    if (fromCurrent) steps = current.size();
    size_t length = root.size();
    for (size_t i = 0; i < steps; ++i) length += 1 + current[i].size();
    resolved.HostDirectory.reserve(length);
    resolved.HostDirectory = root;
    for (size_t i = 0; i < steps; ++i) {
        if (resolved.HostDirectory.back() != '/') resolved.HostDirectory += '/';
        resolved.HostDirectory += current[i];
    }
    resolved.AtDriveRoot = steps == 0;
    resolved.Final = dosName.substr(finalAt);
    resolved.UncheckedRoot = root;
    return true;
}

}  // namespace

ResolvedName ResolveDirectoryOf(const DriveTable& drives, const DirectoryView& view, std::string_view dosName) {
    ResolvedName resolved;
    if (ResolvedWithoutLookUp(drives, dosName, resolved)) return resolved;
    return ResolveDirectoryByWalking(drives, view, dosName);
}

ResolvedName ResolveDirectoryByWalking(const DriveTable& drives, const DirectoryView& view, std::string_view dosName) {
    ResolvedName resolved;
    const DosName parsed = ParseDosName(dosName);
    const int drive = parsed.Drive < 0 ? drives.CurrentDrive : parsed.Drive;
    if (drives.Roots[drive].empty()) {
        resolved.Error = DosPathNotFound;
        return resolved;
    }
    const size_t last = parsed.Components.size() - 1;
    const NameWalk walk = WalkDosName(drives, view, parsed, last, false);
    if (walk.Missing) {
        resolved.Error = DosPathNotFound;
        return resolved;
    }
    resolved.HostDirectory = WalkedPath(drives, walk);
    resolved.AtDriveRoot = walk.Names.empty();
    resolved.Final = parsed.Components[last];
    // A drive mapped to a directory that is not there has no root either;
    // the first name looked up below it tells, so the root is looked at
    // by itself only when nothing is.
    if (!walk.LookedUp) resolved.UncheckedRoot = drives.Roots[drive];
    return resolved;
}

ResolvedEntry ResolveEntry(const DriveTable& drives, const DirectoryView& view, std::string_view dosName) {
    ResolvedEntry entry;
    if (dosName.empty()) {
        entry.Error = DosFileNotFound;
        return entry;
    }
    const ResolvedName where = ResolveDirectoryOf(drives, view, dosName);
    if (where.Error != 0 || where.Final.empty()) {
        entry.Error = DosPathNotFound;
        return entry;
    }
    if (IsDotName(where.Final)) {
        if (!where.UncheckedRoot.empty() && !Qualifies(view, std::string(where.UncheckedRoot), true)) {
            entry.Error = DosPathNotFound;
            return entry;
        }
        // "X\.." names a directory; ".." at the root stays at the root.
        std::string path = where.HostDirectory;
        if (where.Final == ".." && !where.AtDriveRoot) path = path.substr(0, std::max<size_t>(path.rfind('/'), 1));
        entry.HostPath = path;
        entry.Kind = EntryKind::Directory;
        return entry;
    }
    auto found = LookUpEntry(view, where.HostDirectory, where.Final, false);
    if (!found) {
        entry.Error = MissingNameError(view, where);
        return entry;
    }
    entry.HostPath = JoinHostPath(where.HostDirectory, found->Name);
    entry.Kind = found->Info.Kind;
    return entry;
}

}  // namespace panelset::posix
