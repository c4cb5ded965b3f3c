// DOS file names resolved to host paths.
//
// Backslash and slash both separate; a drive letter picks a mapped root; a
// name without one is relative to the current drive and directory.  Each
// name is found in its directory case-blind (an exact match first), so
// "C:\WC\NODEINFO.DAT" finds /wc/nodeinfo.dat.  ".." stops at the drive's
// root, as DOS does, so a name never climbs out of the drive.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/drives.h"

namespace panelset::posix {

enum class EntryKind { File, Directory, Other };

struct EntryInfo {
    EntryKind Kind;
    uint64_t Size;
    int64_t ModifiedTime;  // seconds since the epoch
    bool ReadOnly;
};

// How resolution sees the host's directories; the host's own view stats and
// lists the real file tree, tests give a fixed tree.
struct DirectoryView {
    std::function<std::optional<EntryInfo>(const std::string& hostPath)> Stat;
    // The names in a directory, without "." and "..".
    std::function<std::vector<std::string>(const std::string& hostDirectory)> List;
};

const DirectoryView& HostDirectoryView();

// What the host view's last look-up found, once only.  An open that
// follows a search for the same name (the probe before it) need not ask
// again what the name is.  Taking it also makes the next look-up ask the
// host afresh.
struct SeenEntry {
    std::string HostPath;
    EntryInfo Info;
};
std::optional<SeenEntry> TakeLastSeen();

struct DosName {
    int Drive = -1;  // 0 = A; -1 for the current drive
    bool FromRoot = false;
    std::vector<std::string> Components;  // code page 437; the last may be empty
};

DosName ParseDosName(std::string_view name);

// The directory that holds a name's last component.
struct ResolvedName {
    uint16_t Error = 0;  // DosPathNotFound when the directory is not there
    std::string HostDirectory;
    bool AtDriveRoot = false;
    std::string Final;  // last component as asked for, code page 437
    // The drive's root when nothing on the way was looked up, so that the
    // root itself is not known to be there: the callers look at it only
    // when the last name is not found, to tell a missing drive root (3)
    // from a missing file (2).  Empty when the way was looked up.  It is the
    // drive table's own, and lasts as long as the table.
    std::string_view UncheckedRoot;
};

// The error for a last name that is not in its directory: 3 when the
// directory itself turns out not to be there, else 2.
uint16_t MissingNameError(const DirectoryView& view, const ResolvedName& where);

ResolvedName ResolveDirectoryOf(const DriveTable& drives, const DirectoryView& view, std::string_view dosName);

// The same by the walk, every name asked of the host as WalkDosName asks;
// ResolveDirectoryOf takes it for each name it cannot answer without asking.
ResolvedName ResolveDirectoryByWalking(const DriveTable& drives, const DirectoryView& view, std::string_view dosName);

// The walk down a DOS name's first `count` components, as every use of a
// name walks them: from the drive's root, or for a name without a leading
// separator on the current drive from the current directory; "." stays,
// ".." goes up (never above the root), each other name is found as
// FindEntry finds it (only directories before the last component).  The
// drive must be mapped.  The walk stops at the first name that is not
// there, or with `pastMissing` takes it and the rest as written.
struct NameWalk {
    int Drive = 0;
    std::vector<std::string> Names;  // host names below the drive's root
    bool Missing = false;            // a name on the way is not there
    bool LookedUp = false;           // something was asked of the host
};
NameWalk WalkDosName(const DriveTable& drives, const DirectoryView& view, const DosName& parsed, size_t count,
                     bool pastMissing);
std::string WalkedPath(const DriveTable& drives, const NameWalk& walk);

// Folds a name for case-blind comparison the way DOS compares names: upper
// case, and trailing dots dropped ("MAKEWILD." is "MAKEWILD").
std::string FoldDosName(std::string_view cp437);

// The host name in `hostDirectory` that `request` (code page 437) names:
// the exact name when it exists, else the first case-blind match.  With
// `directoriesOnly` only directories qualify.
std::optional<std::string> FindEntry(const DirectoryView& view, const std::string& hostDirectory,
                                     std::string_view request, bool directoriesOnly);

// The same, with what the host said about the entry when it was found, so
// that nobody needs to ask again.
struct HostEntry {
    std::string Name;
    EntryInfo Info;
};
std::optional<HostEntry> LookUpEntry(const DirectoryView& view, const std::string& hostDirectory,
                                     std::string_view request, bool directoriesOnly);

// A whole name resolved to an existing host entry, or the DOS error for why
// not: 3 when a directory on the way is missing, 2 when the last name is.
struct ResolvedEntry {
    uint16_t Error = 0;
    std::string HostPath;
    EntryKind Kind = EntryKind::File;
};

ResolvedEntry ResolveEntry(const DriveTable& drives, const DirectoryView& view, std::string_view dosName);

}  // namespace panelset::posix
