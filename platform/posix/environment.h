// The DOS environment block and command tail of this process.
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

// The raw command tail: the arguments joined with one blank each, in code
// page 437, up to any carriage return (which would end a DOS tail).
std::string MakeCommandTail(const std::vector<std::string>& arguments);

// Keeps the process's arguments, program name first.
void SetArguments(int argc, char** argv);
uint16_t GetCommandTail(uint8_t* buffer, uint16_t capacity);
// One argument as the host's own command line takes it (PlatformOps).
bool GetArgument(uint16_t index, uint8_t* buffer, uint16_t capacity, uint16_t* length, uint16_t* replaced);

}  // namespace panelset::posix
