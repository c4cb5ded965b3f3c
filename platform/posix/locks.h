// Byte-range locks of int 21h 5Ch over open file description (OFD)
// locks, and the bounds of the record update that a signal must not cut in
// two.
#pragma once

#include <cstdint>

namespace panelset::posix {

uint16_t LockRegion(uint16_t handle, uint32_t offset, uint32_t length, bool lock);

}  // namespace panelset::posix
