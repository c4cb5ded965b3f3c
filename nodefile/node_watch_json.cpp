// The watch as JSON Lines for bots and web pages: one JSON value per line,
// each delivered at once.  A snapshot with every node as the JSON list
// gives it, then a change event per node whose listed fields changed, with
// the names of the members that differ and the node's object before and
// after; a lost event when the file was replaced or removed.
#include "nodefile/json_text.h"
#include "nodefile/node_watch.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

struct EventLine {
    JsonText Json;
    bool AnyNode;  // the snapshot's nodes so far, which a comma separates
};
EventLine Line;

// A snapshot of every node can be far longer than one call takes.
void SpillPiece(const uint8_t* piece, uint16_t length) { WriteWatchPiece(piece, length); }

void BeginEvent(std::string_view event) {
    Line = {};
    Line.Json.Spill = SpillPiece;
    PutJson(Line.Json, "{\"event\":\""sv);
    PutJson(Line.Json, event);
    PutJson(Line.Json, "\",\"time\":\""sv);
    PutJson(Line.Json, UniversalTimeStamp().View());
    PutJson(Line.Json, '"');
}

void EndEvent() {
    PutJson(Line.Json, '}');
    WriteWatchLine(Line.Json.Bytes, Line.Json.Length);
}

void BeginSnapshot(std::string_view heading) {
    BeginEvent("snapshot"sv);
    PutJson(Line.Json, ",\"heading\":"sv);
    PutJsonString(Line.Json, heading);
    PutJson(Line.Json, ",\"nodes\":["sv);
}

void SnapshotNode(int16_t node, const NodeFields& fields, bool onDisplay) {
    if (Line.AnyNode) PutJson(Line.Json, ',');
    Line.AnyNode = true;
    PutJsonNode(Line.Json, node, fields, onDisplay);
}

void EndSnapshot() {
    PutJson(Line.Json, ']');
    EndEvent();
}

void Change(int16_t node, const NodeFields& before, bool beforeOnDisplay, const NodeFields& after, bool afterOnDisplay,
            uint16_t changed) {
    BeginEvent("change"sv);
    PutJson(Line.Json, ",\"node\":"sv);
    PutJsonNumber(Line.Json, static_cast<uint32_t>(node));
    PutJson(Line.Json, ",\"changed\":["sv);
    bool first = true;
    for (uint8_t member = 0; member < NodeMemberCount; ++member) {
        if ((changed & (1u << member)) == 0) continue;
        if (!first) PutJson(Line.Json, ',');
        first = false;
        PutJsonString(Line.Json, NodeMemberName(member));
    }
    PutJson(Line.Json, "],\"before\":"sv);
    PutJsonNode(Line.Json, node, before, beforeOnDisplay);
    PutJson(Line.Json, ",\"after\":"sv);
    PutJsonNode(Line.Json, node, after, afterOnDisplay);
    EndEvent();
}

void Lost(std::string_view reason) {
    BeginEvent("lost"sv);
    PutJson(Line.Json, ",\"reason\":"sv);
    PutJsonString(Line.Json, reason);
    EndEvent();
}

}  // namespace

const WatchWriter JsonLinesWatchWriter = {
    .BeginSnapshot = BeginSnapshot,
    .SnapshotNode = SnapshotNode,
    .EndSnapshot = EndSnapshot,
    .Change = Change,
    .Lost = Lost,
};

}  // namespace panelset
