/*
 * Puts option values into the shared State.Request and takes the upper bound of a number from its
 * row in the option table. The Store functions check no range themselves, so InRange has to be
 * asked before StoreNumber narrows a value.
 */
#include "driver/request_fields.h"

#include "state/program_state.h"

namespace panelset {

int32_t HighestValue(RequestField field) { return RowOf(field).Limit; }

bool InRange(RequestField field, int32_t value) { return value >= 0 && value <= HighestValue(field); }

void StoreNumber(RequestField field, int32_t value) {
    NodeRequest& request = State.Request;
    switch (field) {
    case NodeField: request.NodeNumber = static_cast<int16_t>(value); break;
    case BaudField:
        request.BaudRate = value;
        // The word keeps only the low 16 bits: 115200 (0x1C200) becomes 49664 (0xC200), while
        // BaudRate holds the full number.
        request.BaudWord = static_cast<uint16_t>(value & 0xFFFF);
        request.BaudGiven = true;
        break;
    case OperationField:
        request.OperationCode = static_cast<int16_t>(value);
        request.OperationGiven = true;
        break;
    case StatusField:
        request.StatusCode = static_cast<int16_t>(value);
        request.StatusGiven = true;
        break;
    default: break;
    }
}

// An empty text still marks the field as given; a field other than these two is ignored.
void StoreText(RequestField field, std::string_view value) {
    NodeRequest& request = State.Request;
    if (field == UserField) {
        request.UserText.Assign(value);
        request.UserGiven = true;
    } else if (field == FromField) {
        request.FromText.Assign(value);
        request.FromGiven = true;
    }
}

void StoreFlag(RequestField field) {
    if (field == DeactivateField) State.Request.Deactivate = true;
    if (field == QuietField) State.Request.Quiet = true;
    if (field == ListField) State.Request.ListNodes = true;
    if (field == WatchField) State.Request.Watch = true;
    if (field == WhereField) State.Request.ShowWhere = true;
}

// Only the address is kept, so `format` must outlive the request.
void StoreFormat(const ListFormat& format) { State.Request.ListAs = &format; }

}  // namespace panelset
