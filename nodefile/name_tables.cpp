/*
 * Splits the built-in lists at their commas into State's operation and status tables, and looks
 * names up by code. A name's place in the lists is its code, so reordering them changes what a
 * code shows. LoadNameTables must run before the lookups can give these names.
 */
#include "nodefile/name_tables.h"

#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

// Built-in data, as four comma-separated lists read in order: the seven
// operation names, then the seven status names.
constexpr std::string_view NameLists[] = {
    "Node is Down, Waiting for Calls, Logging on, Online"sv,
    "Event Running, Repair Mode, Receiving a Fax"sv,
    "None, Transferring a File, Entering a Message, In a Door"sv,
    "Dropped to DOS, In Personal Chat, In Door Chat"sv,
};

constexpr std::string_view UnknownName = "Unknown"sv;

std::string_view NameFrom(const Text* table, int16_t code) {
    if (code < 0 || code >= NameCount) return UnknownName;
    return table[code].View();
}

}  // namespace

void LoadNameTables() {
    int item = 0;
    for (std::string_view list : NameLists) {
        while (!list.empty()) {
            size_t comma = list.find(',');
            std::string_view name = TrimBlanks(Head(list, comma));
            // Items 0 to 6 are operations and 7 to 13 statuses: item 8, "Transferring a File",
            // becomes status 1.
            Text& slot = item < NameCount ? State.OperationNames[item] : State.StatusNames[item - NameCount];
            slot.Assign(name);
            ++item;
            // The last name has no comma after it. Going on would add 1 to npos, which wraps to 0,
            // and the same name would be read for ever.
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
    }
}

std::string_view OperationName(int16_t code) { return NameFrom(State.OperationNames, code); }
std::string_view StatusName(int16_t code) { return NameFrom(State.StatusNames, code); }

}  // namespace panelset
