// The two vocabularies of node state, the names of the operation and the
// status codes 0 to 6, as the screen, the usage screen and the list show them.
#pragma once

#include <cstdint>
#include <string_view>

namespace panelset {

// The name of an operation or status code; codes beyond the table read as
// "Unknown" so that a host's newer codes are shown, not misread.
std::string_view OperationName(int16_t code);
std::string_view StatusName(int16_t code);

}  // namespace panelset
