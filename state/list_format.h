// The formats of the node list.  A format is one value that says all there
// is to it: the writer of the list, and the writer of the watch where it has
// one of its own.  Each is defined in its writer's file and declared below;
// its row in the table of options (driver/option_table.cpp) names it, and the
// request carries the one chosen (state/program_state.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "state/node_record.h"

namespace panelset {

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

struct WatchWriter;  // nodefile/node_watch.h

struct ListFormat {
    ListWriter Writer;
    // Null: the watch writes what the table's would, chosen for the terminal
    // (WatchWriterOf, nodefile/node_watch.h).
    const WatchWriter* Watch;
};

// PANELSET.COM has no watch: there a format names no watch writer, so that
// its link leaves the watch out.
#ifdef PANELSET_WITHOUT_WATCH
#define WatchWriterIn(writer) nullptr
#else
#define WatchWriterIn(writer) writer
#endif

// The formats.  Each is defined in its own file, not as an inline variable
// here: the DOS program's link gives an inline variable's unique copy the
// address 0.
extern const ListFormat TableFormat;  // nodefile/node_list_table.cpp: heading, columns, legend; the default
extern const ListFormat JsonFormat;   // nodefile/node_list_json.cpp: one JSON document

}  // namespace panelset
