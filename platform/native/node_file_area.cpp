#include "platform/native/node_file_area.h"

namespace panelset::native {
namespace {

// As much as one transfer can move, which holds every record a list shows,
// twice: the watch keeps its last look beside the next.  Pages that are
// never touched take no memory.
constexpr uint32_t AreaSize = 2 * 65535;
// Kept apart from the small data a run touches (x86-64's section for large
// data lies after all the others), so that those share fewer pages.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((section(".lbss.panelset_area")))
#endif
uint8_t Area[AreaSize];

}  // namespace

uint8_t* NodeFileArea(uint32_t size) { return size <= AreaSize ? Area : nullptr; }

}  // namespace panelset::native
