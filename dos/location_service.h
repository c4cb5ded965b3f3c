// File location services: the current directory, counting the entries that
// match a name, and the search along the DOS PATH.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "state/text.h"

namespace panelset {

constexpr uint16_t ProbeAttributes = 247;  // everything but volume labels
constexpr uint16_t SearchNameLimit = 15;   // a plain name with its NUL
constexpr uint16_t SearchWorkAreaSize = 94;

struct CurrentDirOutcome {
    FileFailure Failure;
    uint16_t DefaultDrive;  // 1 = A
};
// Writes the directory of `drive` (0 = default) into `directory` from its
// first byte, followed by a NUL, leaving the rest of the text as it was.
CurrentDirOutcome GetCurrentDir(uint16_t drive, Text& directory);
// The entries that match `nameZ` (a name with its NUL).
uint16_t ProbeFile(std::string_view nameZ);
// Looks in the current directory, then along PATH.  On success the PATH entry
// as written (empty for the current directory) and a NUL go to the start of
// `directory`; refused with "file not found" otherwise (text untouched).
FileFailure SearchDosPath(std::string_view nameZ, uint16_t attributes, Text& directory);

}  // namespace panelset
