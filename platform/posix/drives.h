// The Linux file tree presented as DOS drives.
//
// PANELSET_DRIVE_<letter> maps a drive letter to a host directory; C: is the
// host's "/" unless mapped elsewhere, and every other unmapped letter is a
// drive that does not exist.  The current drive is the one whose root holds
// the host's current directory most closely; when none does (C: mapped
// elsewhere and the process started outside every mapped root) the current
// directory is taken to be the root of C:, so that the DOS view stays one
// consistent place rather than a directory DOS could not name.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panelset::posix {

constexpr int DriveCount = 26;
constexpr int DriveC = 2;

struct DriveTable {
    std::array<std::string, DriveCount> Roots;  // host directory, empty when unmapped
    int CurrentDrive = DriveC;                  // 0 = A
    std::vector<std::string> CurrentDirectory;  // host names below the current drive's root
};

// "/a//b/./c/../d/" -> "/a/b/d".  ".." at the top stays at "/".
std::string NormaliseHostPath(std::string_view absolutePath);

// Joins a host directory and one name below it.
std::string JoinHostPath(std::string_view directory, std::string_view name);

// Drive tables from mapped roots (already normalised, as the host resolves
// them) and the host's current directory.  Roots[DriveC] empty means "/".
DriveTable MakeDriveTable(std::array<std::string, DriveCount> roots, std::string_view hostCwd);

// The drive whose root is the longest leading part of `hostPath` (C: wins a
// tie), with the host names below that root.  -1 when no root holds it.
int DriveHolding(const DriveTable& drives, std::string_view hostPath, std::vector<std::string>* below);

// A host directory in DOS form, "D:\BBS\BIN", or nothing when no drive holds
// it.  Names keep their case, as a PATH entry is written.
std::optional<std::string> DosFormOfHostDirectory(const DriveTable& drives, std::string_view hostPath);

// The current directory as DOS function 47h gives it: no drive, no leading
// backslash, names upper-cased as DOS shows them.
std::string DosCurrentDirectory(const DriveTable& drives);

// The table of this process, read once from the environment and the host's
// current directory.
const DriveTable& HostDrives();

}  // namespace panelset::posix
