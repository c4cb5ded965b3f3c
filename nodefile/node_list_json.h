// The node list as one JSON document (RFC 8259) for scripts and web pages:
// the same records as the table, read the same way, written as data.  The
// document is plain ASCII and loses nothing: a text byte of code page 437
// beyond ASCII becomes the \u escape of the character the PC shows for it,
// a control byte the \u escape of its own value.
#pragma once

#include <cstdint>

#include "nodefile/node_layout.h"

namespace panelset {

// Once record 0 has been read, whole or not: the document's opening.
void BeginJsonList();
// A whole node record, decoded; `onDisplay` is its bit in record 0.
void AddJsonNode(int16_t node, const NodeFields& fields, bool onDisplay);
// After the last whole record: the document's end.  Never reached after a
// failure, so a list that fails part-way is never a complete document.
void EndJsonList();

}  // namespace panelset
