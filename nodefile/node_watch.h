// The live watch of the node list (the hosts' --list --watch): the list as
// it stands, then what changed at each change of NODEINFO.DAT, until the
// user or a signal ends it.  Each look at the file is the list's own
// consistent read; a look that changes no listed field says nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/list_format.h"
#include "state/node_record.h"
#include "state/node_selection.h"

namespace panelset {

// What the watch hands its writer.  The whole list: BeginSnapshot,
// SnapshotNode for each node watched, EndSnapshot (first, and again once
// the file was replaced or the node records came or went).  Change for a
// node whose listed fields differ from the last look's: `changed` has bit
// n set for member n of the node's JSON object (NodeMember) that differs.
// Lost when the file the watch had open is no longer the one the name
// names.  Every line goes out through WriteWatchLine.
struct WatchWriter {
    void (*BeginSnapshot)(std::string_view heading);
    void (*SnapshotNode)(int16_t node, const NodeFields& fields, bool onDisplay);
    void (*EndSnapshot)();
    void (*Change)(int16_t node, const NodeFields& before, bool beforeOnDisplay, const NodeFields& after,
                   bool afterOnDisplay, uint16_t changed);
    void (*Lost)(std::string_view reason);
    // After the changes of one look, when there were any; may be null.
    void (*EndChanges)();
};

extern const WatchWriter JsonLinesWatchWriter;  // nodefile/node_watch_json.cpp
extern const WatchWriter PlainWatchWriter;      // nodefile/node_watch_plain.cpp
// For someone at a terminal (nodefile/node_watch_screen.cpp): the table
// drawn on the screen and only its changed lines drawn again; on a terminal
// that cannot hold the screen, the whole table written again at each change.
extern const WatchWriter ScreenWatchWriter;
extern const WatchWriter RepeatedTableWatchWriter;
// The least screen the table is drawn on in place.
constexpr int16_t ScreenWatchRows = 24;

// The format's own watch writer (JSON Lines for JSON); else, for a screen
// someone watches, the table; else the plain lines.
const WatchWriter& WatchWriterOf(const ListFormat& format);

// Opens NODEINFO.DAT and watches it, the nodes of `only` or all of them,
// until the run is asked to end or the reader of standard output has gone,
// then returns.  Needs the host's watch entries and room for two looks.
void WatchNodes(const WatchWriter& writer, const NodeSelection* only);

// One line to standard output, delivered at once.  After a reader that
// went away nothing more is written, and the watch ends with exit code 0
// (no failure line); any other failure is fatal.
void WriteWatchLine(const uint8_t* bytes, uint16_t length);
// Part of a line, the rest to follow (WriteStandardOutputPiece).
void WriteWatchPiece(const uint8_t* bytes, uint16_t length);

// The look's time: "2027-01-01T12:00:00Z" in Coordinated Universal Time,
// and "12:00:01" in the host's own.
struct StampText {
    char Bytes[20];
    uint8_t Length;
    std::string_view View() const { return {Bytes, Length}; }
};
StampText UniversalTimeStamp();
StampText LocalClockStamp();

}  // namespace panelset
