// The formats of the node list, and the one small interface that each
// writer fills.  The request carries the format (state/program_state.h);
// the list reads the records and hands them to the format's writer.  A
// format is named here once, beside its writer, so that a new one is its
// writer's file and a line in each list below.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/node_record.h"

namespace panelset {

enum class ListFormat : uint8_t {
    Table,  // the heading, fixed columns and the legend (nodefile/node_list_table.cpp)
    Json,   // one JSON document (nodefile/node_list_json.cpp)
};

// What the list hands a writer, in this order: Begin once record 0 has been
// read, whole or not; Node for each whole node record, in node order, with
// the node's bit of record 0 as `onDisplay`; End after the last.  End is
// never reached after a failure, so a format that closes its document there
// never leaves a complete one from a list that failed part-way.  A writer
// puts its lines out through WriteListLine (nodefile/node_list.h).
struct ListWriter {
    void (*Begin)(std::string_view heading);
    void (*Node)(int16_t node, const NodeFields& fields, bool onDisplay);
    void (*End)();
};

extern const ListWriter TableListWriter;
extern const ListWriter JsonListWriter;

// The writer of a format (nodefile/node_list.cpp).  Its table of writers
// is defined in that one file, not as an inline variable here: the DOS
// program's link gives an inline variable's unique copy the address 0.
const ListWriter& WriterOf(ListFormat format);

}  // namespace panelset
