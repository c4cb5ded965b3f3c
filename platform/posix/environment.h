// The DOS environment block of this process.
//
// DOS programs find their PATH in the environment block.  The block here is
// made for the occasion: the host's PATH with each directory in its DOS form
// through the drive table, so that a search along it lands where the host
// would look.  Entries no drive holds, relative entries and empty ones are
// left out, since DOS could not name them (and an empty entry would end a
// DOS PATH search early).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/drives.h"

namespace panelset::posix {

// "/usr/bin:/srv/bbs/wc" -> "C:\usr\bin;D:\wc" (D: mapped to /srv/bbs).
std::string DosPathFromHostPath(const DriveTable& drives, std::string_view hostPath);

// NUL-ended strings and an empty string at the end.  `hostPath` null: the
// host has no PATH, and the block has no PATH string.
std::string MakeEnvironmentBlock(const DriveTable& drives, const char* hostPath);

uint8_t EnvironmentByte(uint16_t offset);

}  // namespace panelset::posix
