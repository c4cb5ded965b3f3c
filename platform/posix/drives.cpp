#include "platform/posix/drives.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/posix/cp437.h"
#include "platform/posix/settings.h"

namespace panelset::posix {
namespace {

// Calls `take` with each name of a host path, empty names left out.
template <class Take>
void EachHostName(std::string_view path, Take take) {
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        if (end > at) take(path.substr(at, end - at));
        at = end + 1;
    }
}

std::vector<std::string> SplitHostPath(std::string_view path) {
    std::vector<std::string> parts;
    EachHostName(path, [&parts](std::string_view name) { parts.emplace_back(name); });
    return parts;
}

// True when `root` is `path` or a leading run of whole names of it.
bool RootHolds(std::string_view root, std::string_view path) {
    // "/" already ends in the separator that the last test looks for after the root, so it needs
    // its own rule.
    if (root == "/") return !path.empty() && path[0] == '/';
    // substr stops at the end of a shorter path, which then fails the comparison; past this line
    // the path is at least as long as the root, so the index below stays in range.
    if (path.substr(0, root.size()) != root) return false;
    return path.size() == root.size() || path[root.size()] == '/';
}

std::string HostCurrentDirectory() {
    // Asked once a run: room on the stack for the usual depth, small enough
    // that the stack reaches no page of its own for it, and room that grows
    // for a deeper one.
    char usual[256];
    if (getcwd(usual, sizeof usual) != nullptr) return usual;
    std::vector<char> buffer(PATH_MAX + 1);
    while (errno == ERANGE) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
        buffer.resize(buffer.size() * 2);
    }
    return "/";
}

bool ClimbsUp(std::string_view path) {
    bool climbs = false;
    EachHostName(path, [&climbs](std::string_view name) { climbs = climbs || name == ".."; });
    return climbs;
}

// True for a path that NormaliseHostPath would give back as it is, as
// getcwd() and most roots give it: "/", or names after single slashes,
// none of them "." or "..".
bool IsNormalHostPath(std::string_view path) {
    if (path.empty() || path[0] != '/') return false;
    if (path.size() == 1) return true;
    if (path.back() == '/') return false;
    const size_t size = path.size();
    for (size_t slash = 0; slash < size; ++slash) {
        if (path[slash] != '/') continue;
        const size_t name = slash + 1;  // each name is one of "", ".", ".." or another
        const auto endsAt = [&](size_t at) { return at == size || path[at] == '/'; };
        if (endsAt(name)) return false;
        if (path[name] == '.' && (endsAt(name + 1) || (path[name + 1] == '.' && endsAt(name + 2)))) return false;
    }
    return true;
}

// A mapped root as the host resolves it, so that it compares with getcwd()
// (`cwd`, normalised).
std::string CanonicalRoot(const char* value, const std::string& cwd) {
    // getcwd() names real directories only, so a root that holds the current
    // directory as written is already resolved, unless it climbs with ".."
    // (after a symbolic link that leads elsewhere).  One written plainly, as
    // most are, is taken as it stands.
    if (IsNormalHostPath(value) && RootHolds(value, cwd)) return value;
    std::string path = value;
    if (path[0] != '/') path = cwd + "/" + path;
    const std::string written = NormaliseHostPath(path);
    if (!ClimbsUp(path) && RootHolds(written, cwd)) return written;
    if (char* real = realpath(path.c_str(), nullptr)) {
        path = real;
        free(real);
    }
    return NormaliseHostPath(path);
}

// The value of each PANELSET_DRIVE_<letter>, as getenv() would give it (the
// first of a name wins), from one pass over the environment instead of one
// per drive: a run is short enough to feel 26 scans of it.
std::array<const char*, DriveCount> DriveVariables() {
    constexpr std::string_view prefix = "PANELSET_DRIVE_";
    std::array<const char*, DriveCount> values{};
    for (char** entry = environ; *entry; ++entry) {
        if ((*entry)[0] != 'P' || std::strncmp(*entry, prefix.data(), prefix.size()) != 0) continue;
        const std::string_view text = *entry;
        if (text.size() < prefix.size() + 2) continue;
        const char letter = text[prefix.size()];
        if (letter < 'A' || letter > 'Z' || text[prefix.size() + 1] != '=') continue;
        const char*& value = values[letter - 'A'];
        if (!value) value = *entry + prefix.size() + 2;
    }
    return values;
}

}  // namespace

std::string NormaliseHostPath(std::string_view absolutePath) {
    if (IsNormalHostPath(absolutePath)) return std::string(absolutePath);
    // Built in place: "out" is "" or "/a/b", and ".." cuts its last name.
    std::string out;
    out.reserve(absolutePath.size() + 1);
    EachHostName(absolutePath, [&out](std::string_view name) {
        if (name == ".") return;
        if (name == "..") {
            const size_t slash = out.rfind('/');
            out.resize(slash == std::string::npos ? 0 : slash);
            return;
        }
        out += '/';
        out += name;
    });
    return out.empty() ? "/" : out;
}

std::string JoinHostPath(std::string_view directory, std::string_view name) {
    std::string out;
    out.reserve(directory.size() + 1 + name.size());
    out = directory;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

int DriveHolding(const DriveTable& drives, std::string_view hostPath, std::vector<std::string>* below) {
    int best = -1;
    size_t bestLength = 0;
    for (int drive = 0; drive < DriveCount; ++drive) {
        const std::string& root = drives.Roots[drive];
        if (root.empty() || !RootHolds(root, hostPath)) continue;
        // Letters run upwards, so on equal lengths the earlier one stays, except that C: takes
        // over from A: or B:. With A: and C: both at "/srv", A: is chosen first and C: then
        // replaces it; a D: there would not.
        const bool longer = best < 0 || root.size() > bestLength;
        const bool tieForC = root.size() == bestLength && drive == DriveC;
        if (longer || tieForC) {
            best = drive;
            bestLength = root.size();
        }
    }
    if (best >= 0 && below) {
        const std::string& root = drives.Roots[best];
        *below = SplitHostPath(root == "/" ? hostPath : hostPath.substr(root.size()));
    }
    return best;
}

namespace {

// Gives C: its default root and finds the current drive and directory in a
// table whose roots are set.
void PlaceCurrentDirectory(DriveTable& drives, std::string_view hostCwd) {
    if (drives.Roots[DriveC].empty()) drives.Roots[DriveC] = "/";
    const std::string cwd = NormaliseHostPath(hostCwd);
    const int holder = DriveHolding(drives, cwd, &drives.CurrentDirectory);
    if (holder < 0) {
        drives.CurrentDrive = DriveC;
        drives.CurrentDirectory.clear();
    } else {
        drives.CurrentDrive = holder;
    }
}

}  // namespace

DriveTable MakeDriveTable(std::array<std::string, DriveCount> roots, std::string_view hostCwd) {
    DriveTable drives;
    drives.Roots = std::move(roots);
    PlaceCurrentDirectory(drives, hostCwd);
    return drives;
}

std::optional<std::string> DosFormOfHostDirectory(const DriveTable& drives, std::string_view hostPath) {
    std::vector<std::string> below;
    const int drive = DriveHolding(drives, NormaliseHostPath(hostPath), &below);
    if (drive < 0) return std::nullopt;
    std::string out(1, static_cast<char>('A' + drive));
    out += ":\\";
    // Separators go only between names, so a drive's root keeps the one backslash after the colon:
    // "D:\", but "D:\WC" one level down.
    for (size_t i = 0; i < below.size(); ++i) {
        if (i > 0) out += '\\';
        out += Utf8ToCp437(below[i]);
    }
    return out;
}

std::string DosCurrentDirectory(const DriveTable& drives) {
    std::string out;
    for (size_t i = 0; i < drives.CurrentDirectory.size(); ++i) {
        if (i > 0) out += '\\';
        out += UpperCaseAscii(Utf8ToCp437(drives.CurrentDirectory[i]));
    }
    return out;
}

const DriveTable& HostDrives() {
    // Built where it is kept: the table is read once a run, and moving 26
    // roots about would cost that run more than reading them.
    static const DriveTable drives = [] {
        DriveTable table;
        const std::string cwd = NormaliseHostPath(HostCurrentDirectory());
        const std::array<const char*, DriveCount> values = DriveVariables();
        // A variable of the environment is the caller's word over the
        // settings file's, for its one drive.
        const native::HostSettings& settings = Settings();
        // Drive settings come from a settings file or the DOSBox
        // configuration that only a settings file names; without one none
        // is looked at, since each drive's setting lies on a page of its own.
        const bool anySettings = SettingsFileRead();
        for (int drive = 0; drive < DriveCount; ++drive) {
            if (values[drive] && *values[drive]) {
                table.Roots[drive] = CanonicalRoot(values[drive], cwd);
            } else if (anySettings && settings.Drives[drive].Given()) {
                const std::string setting(settings.Drives[drive].Value.View());
                table.Roots[drive] = CanonicalRoot(setting.c_str(), cwd);
            }
        }
        PlaceCurrentDirectory(table, cwd);
        return table;
    }();
    return drives;
}

}  // namespace panelset::posix
