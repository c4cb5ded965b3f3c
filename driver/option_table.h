// The one table of options: each field of the request and each mode of a
// run, with its DOS-style switch, its long and short option, the kind and
// range of its value and its words.  The DOS-style line, the host's own
// line, the usage screen and the host's help all read it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "nodefile/node_layout.h"
#include "state/program_state.h"

namespace panelset {

enum class OptionKind : uint8_t {
    Number,   // a number from 0 to Limit
    Text,     // a text, of which Limit characters are stored
    Flag,     // given or not
    Format,   // the list in the row's Format
    Help,     // the help page instead of a run
    Version,  // the version line instead of a run
    // Kinds of a host-only option (no DOS switch); each has its reader in
    // driver/host_command_line.cpp once a row takes it.
    Folder,
    File,
    NodeList,
    Seconds,
};

// Which kind of run an option goes with, as bits.
enum OptionUse : uint8_t {
    UsedAlone = 0,       // help and the version: nothing else is looked at
    UsedInUpdate = 1,    // an update of one node
    UsedInList = 2,      // the node list
    LeadsTheLine = 4,    // the option that makes the run what it is
    ChangesTheNode = 8,  // refused beside --list
    UsedInWhere = 16,    // --where: where each file of a run is
};

// The names a usage screen or help line goes on to list.
enum class NameList : uint8_t { None, Operations, Statuses };

// In the words, "#" stands for the row's Limit.
struct OptionRow {
    RequestField Field;
    OptionKind Kind;
    std::string_view DosSwitch;  // "/N=" takes a value, "/D" does not; empty: the host's line only
    std::string_view Long;       // "--node"
    char Short;                  // 'n', or 0 for none
    int32_t Limit;               // the highest number, or the characters stored
    uint8_t Use;                 // OptionUse bits
    NameList Names;
    std::string_view UsageWords;  // the usage screen's line after "... "; empty: not on it
    std::string_view HelpWords;   // the help's line after the option
    const ListFormat* Format;     // the one a row of OptionKind::Format selects
};

// The rows, in the order of the usage screen and the help.
std::span<const OptionRow> OptionTable();

// The row of a request field; every field has one.
const OptionRow& RowOf(RequestField field);

constexpr bool TakesValue(const OptionRow& row) {
    return row.Kind != OptionKind::Flag && row.Kind != OptionKind::Format && row.Kind != OptionKind::Help &&
           row.Kind != OptionKind::Version;
}

// What the help and the synopsis call the value: "N", "TEXT", "DIR", ...
std::string_view ValueName(OptionKind kind);

// Appends `words` with each "#" written as the row's Limit.
void AppendWords(Text& text, std::string_view words, const OptionRow& row);

}  // namespace panelset
