// The node list as one JSON document for scripts and web pages: the same
// records as the table, read the same way, written as data
// (nodefile/json_text.h), one node's object to a line.
#include "nodefile/json_text.h"
#include "nodefile/node_list.h"
#include "nodefile/node_watch.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

// One line is held back until the next record is known, so that the comma
// goes only between two nodes and an empty list still reads "nodes":[].
struct PendingLine {
    JsonText Json;
    bool IsNode;  // a node's object, which a following node separates by a comma
};
PendingLine Pending;

void WritePending() {
    WriteListLine(Pending.Json.Bytes, Pending.Json.Length);
    Pending.Json.Length = 0;
}

void BeginDocument(std::string_view heading) {
    Pending = {};
    PutJson(Pending.Json, "{\"heading\":"sv);
    PutJsonString(Pending.Json, heading);
    PutJson(Pending.Json, ",\"nodes\":["sv);
}

void AddNode(int16_t node, const NodeFields& fields, bool onDisplay) {
    if (Pending.IsNode) PutJson(Pending.Json, ',');
    WritePending();
    Pending.IsNode = true;
    PutJsonNode(Pending.Json, node, fields, onDisplay);
}

void EndDocument() {
    if (Pending.IsNode) WritePending();
    PutJson(Pending.Json, "]}"sv);
    WritePending();
}

}  // namespace

// Its watch is JSON Lines (nodefile/node_watch_json.cpp).
const ListFormat JsonFormat = {
    .Writer = {.Begin = BeginDocument, .Node = AddNode, .End = EndDocument},
    .Watch = WatchWriterIn(&JsonLinesWatchWriter),
};

}  // namespace panelset
