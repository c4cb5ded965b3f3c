// DOS find first / find next over the host's directories.
//
// Entries show with DOS attributes: directories 16, names starting with "."
// hidden (2), anything neither a file nor a directory (devices, pipes,
// sockets) system (4), files without owner write permission read-only (1),
// files archive (32).  Hidden, system and directory entries match only when
// the mask asks for them.  Below a drive's root "." and ".." are reported
// as DOS reports them, when the mask asks for directories; the root has
// neither.  The area's time and date words are left 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/drives.h"
#include "platform/posix/names.h"

namespace panelset::posix {

struct FoundEntry {
    std::string DosName;  // code page 437, upper case
    uint8_t Attributes;
    uint32_t Size;
};

// Every entry that a find first would go through, in order, or the DOS
// error: 3 for a missing directory (or a name ending in a separator),
// 18 when nothing matches.
struct FindResult {
    uint16_t Error = 0;
    std::vector<FoundEntry> Matches;
};

FindResult FindMatches(const DriveTable& drives, const DirectoryView& view, std::string_view pattern,
                       uint16_t attributes);

// Writes one entry into a find area the way DOS lays it out.
void FillFindArea(FindArea& area, const FoundEntry& entry);

// The DOS services over the host's drives, writing to the area last set.
void SetTransferArea(FindArea* area);
uint16_t FindFirst(const char* patternZ, uint16_t attributes);
uint16_t FindNext();

}  // namespace panelset::posix
