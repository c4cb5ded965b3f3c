// The room the hosts give the node list for the whole of NODEINFO.DAT, so
// that it reads the file once under one lock.
#pragma once

#include <cstdint>

namespace panelset::native {

// A static area of at least `size` bytes, or null for a size beyond it.
uint8_t* NodeFileArea(uint32_t size);

}  // namespace panelset::native
