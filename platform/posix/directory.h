// The current drive and directory as DOS reports them, from the drive
// table (platform/posix/drives.h).
#pragma once

#include <cstdint>

namespace panelset::posix {

uint8_t GetCurrentDrive();
uint16_t GetCurrentDirectory(uint8_t drive, char* directory64);

}  // namespace panelset::posix
