/*
 * Looks up operation and status names by code through one bounds-checked function.
 */
#include "nodefile/name_tables.h"

#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

// The names as the host's own programs show them, indexed by code.
constexpr std::string_view OperationNames[NameCount] = {
    "Node is Down"sv,  "Waiting for Calls"sv, "Logging on"sv,      "Online"sv,
    "Event Running"sv, "Repair Mode"sv,       "Receiving a Fax"sv,
};
// A name has to be added to both tables when NameCount grows: a missing one would be an empty
// text, not "Unknown".
constexpr std::string_view StatusNames[NameCount] = {
    "None"sv,           "Transferring a File"sv, "Entering a Message"sv, "In a Door"sv,
    "Dropped to DOS"sv, "In Personal Chat"sv,    "In Door Chat"sv,
};

constexpr std::string_view UnknownName = "Unknown"sv;

std::string_view NameFrom(const std::string_view* table, int16_t code) {
    // The code is signed, so both ends are tested: -1 would read before the table and 7 past it.
    if (code < 0 || code >= NameCount) return UnknownName;
    return table[code];
}

}  // namespace

std::string_view OperationName(int16_t code) { return NameFrom(OperationNames, code); }
std::string_view StatusName(int16_t code) { return NameFrom(StatusNames, code); }

}  // namespace panelset
