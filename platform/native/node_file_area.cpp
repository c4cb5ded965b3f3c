#include "platform/native/node_file_area.h"

#include "state/large_data.h"

namespace panelset::native {
namespace {

// As much as one transfer can move, which holds every record a list shows,
// twice: the watch keeps its last look beside the next.  Pages that are
// never touched take no memory.
constexpr uint32_t AreaSize = 2 * 65535;
PANELSET_LARGE_DATA("area") uint8_t Area[AreaSize];

}  // namespace

uint8_t* NodeFileArea(uint32_t size) { return size <= AreaSize ? Area : nullptr; }

}  // namespace panelset::native
