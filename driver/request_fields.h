// The request's fields as both command lines fill them: the DOS-style line
// of switches and the host's own line of options share one rule for each
// field's range and for how a value is stored.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/option_table.h"

namespace panelset {

// The highest value a number field takes; the lowest is 0 for each.
int32_t HighestValue(RequestField field);
bool InRange(RequestField field, int32_t value);

// Each sets the field's value and marks it given.
void StoreNumber(RequestField field, int32_t value);
void StoreText(RequestField field, std::string_view value);
void StoreFlag(RequestField field);
// The list is to be written in `format`.
void StoreFormat(const ListFormat& format);

}  // namespace panelset
