// The request's fields as both command lines fill them: the DOS-style line
// of switches and the host's own line of options share one rule for each
// field's range and for how a value is stored.
#pragma once

#include <cstdint>
#include <string_view>

#include "nodefile/node_layout.h"
#include "state/program_state.h"

namespace panelset {

enum RequestField : uint8_t {
    NodeField,
    BaudField,
    UserField,
    FromField,
    OperationField,
    StatusField,
    DeactivateField,
    QuietField,
    RequestFieldCount,
};

// The highest operation and status code: each code has its name.
constexpr int16_t HighestCode = NameCount - 1;
constexpr int32_t HighestBaud = 65535;

// The highest value a number field takes; the lowest is 0 for each.
int32_t HighestValue(RequestField field);
bool InRange(RequestField field, int32_t value);

// Each sets the field's value and marks it given.
void StoreNumber(RequestField field, int32_t value);
void StoreText(RequestField field, std::string_view value);
void StoreFlag(RequestField field);

}  // namespace panelset
