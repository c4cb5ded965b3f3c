// The read-only node list: every node record of NODEINFO.DAT on standard
// output, in the request's format (state/list_format.h).
#pragma once

#include <cstdint>

#include "state/list_format.h"
#include "state/node_record.h"

namespace panelset {

// Opens NODEINFO.DAT for reading, deny-none, and hands `writer` the BBS
// heading and each whole node record (nodes 0 to 250).  Each node is handed
// over as the file held its display bit and its record together: the whole
// file read under one shared lock where the host has the memory, else the
// two records under both their locks, a node at a time.  The list is
// written once the backend has delivered every line.
void ListNodes(const ListWriter& writer);
// The format the request asks for: the table unless another was given.
const ListFormat& RequestedFormat();

// Record 0 and the last node's record: all the list can show.
constexpr uint32_t ListedFileSize = uint32_t{RecordSize} * (251 + 1);
// The consistent read of the list where the host has the memory: record 0
// and every node record under one shared lock, in one transfer, into
// `file` (ListedFileSize bytes).  The count of bytes read.  `justOpened`:
// the file still stands at its start, so the first attempt moves nothing.
uint16_t ReadListedRecords(uint8_t* file, bool justOpened);
// The whole node records in `count` bytes read from the file's start.
int16_t WholeNodeRecords(uint16_t count);
// Text as the list shows it: a control byte would break the fixed columns,
// or act on the terminal, and is shown as "?".
void AppendShown(Text& line, std::string_view text);
// What the node is doing, in one word of the vocabularies: the caller's
// status while online, else the node's operation.
std::string_view ActivityName(const NodeFields& node);

// The table's lines (the list for people): a node's line, without
// trailing blanks, and the fixed lines around them.
void TableNodeLine(Text& line, int16_t node, const NodeFields& fields, bool onDisplay);
extern const std::string_view TableColumnHeader;
extern const std::string_view TableColumnRule;
extern const std::string_view TableLegend;

// A node's bit of the display map in record 0.
bool OnDisplay(const uint8_t* header, int16_t node);
// One line to standard output; a line that cannot be written is fatal.
void WriteListLine(const uint8_t* bytes, uint16_t length);

}  // namespace panelset
