// The watch as plain lines for logs and chat bridges, one line per node:
// "12:00:01 node 3: JOHN SMITH from Portland, OR: Online" in the host's
// own time.  The list as it stands gives a line for each node on the
// display; a change gives the node's line as it is now, or that it left
// the display.
#include "nodefile/node_layout.h"
#include "nodefile/node_list.h"
#include "nodefile/node_watch.h"
#include "state/text.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

void BeginLine(Text& line) {
    line.Clear();
    line.Append(LocalClockStamp().View());
    line.AppendByte(' ');
}

void WriteLine(const Text& line) { WriteWatchLine(line.Bytes, line.Length); }

void WriteNodeLine(int16_t node, const NodeFields& fields, bool onDisplay) {
    Text line;
    BeginLine(line);
    line.Append("node"sv);
    line.AppendNumber(node);
    line.Append(": "sv);
    if (!onDisplay) {
        line.Append("off the display"sv);
        return WriteLine(line);
    }
    std::string_view user = Head(fields.User.View(), UserTextWidth);
    std::string_view from = Head(fields.From.View(), FromTextWidth);
    if (!user.empty()) {
        AppendShown(line, user);
        if (!from.empty()) {
            line.Append(" from "sv);
            AppendShown(line, from);
        }
        line.Append(": "sv);
    }
    line.Append(ActivityName(fields));
    WriteLine(line);
}

void BeginSnapshot(std::string_view) {}

void SnapshotNode(int16_t node, const NodeFields& fields, bool onDisplay) {
    if (onDisplay) WriteNodeLine(node, fields, onDisplay);
}

void EndSnapshot() {}

void Change(int16_t node, const NodeFields&, bool, const NodeFields& after, bool afterOnDisplay, uint16_t) {
    WriteNodeLine(node, after, afterOnDisplay);
}

void Lost(std::string_view reason) {
    Text line;
    BeginLine(line);
    line.Append(reason);
    WriteLine(line);
}

}  // namespace

const WatchWriter PlainWatchWriter = {
    .BeginSnapshot = BeginSnapshot,
    .SnapshotNode = SnapshotNode,
    .EndSnapshot = EndSnapshot,
    .Change = Change,
    .Lost = Lost,
};

}  // namespace panelset
