#include "platform/host/node_file_area.h"

namespace panelset::host {
namespace {

// As much as one transfer can move, which holds every record a list shows.
constexpr uint32_t AreaSize = 65535;
uint8_t Area[AreaSize];

}  // namespace

uint8_t* NodeFileArea(uint32_t size) { return size <= AreaSize ? Area : nullptr; }

}  // namespace panelset::host
