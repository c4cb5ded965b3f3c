// The watch for someone at a terminal: the node table as the list prints
// it, with the time of the last change on the top line.  On a screen drawn
// in place only the lines that changed are drawn again; on one that cannot
// be (too small, or a terminal that takes no cursor moves) the whole table
// is written again after each look that changed it.
#include "nodefile/node_list.h"
#include "nodefile/node_watch.h"
#include "platform/platform.h"
#include "state/large_data.h"
#include "state/text.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

constexpr uint8_t ScreenColumns = 80;
constexpr uint8_t PlainAttribute = 0x07;
constexpr uint8_t MaxScreenRows = 255;
constexpr int16_t NodeSlots = 252;
constexpr uint8_t FirstNodeRow = 5;  // below the heading, a blank, the column header and the rule

// The top line: the heading on the left, the time on the right.
void TopLine(Text& line, std::string_view heading, std::string_view note) {
    line.Clear();
    const size_t room = ScreenColumns - 1 - note.size() - 1;
    AppendShown(line, Head(heading, static_cast<uint16_t>(room)));
    while (line.Length < room + 1) line.AppendByte(' ');
    line.Append(note);
}

Text NoteOf(std::string_view words) {
    Text note;
    note.Assign(words);
    note.Append(LocalClockStamp().View());
    return note;
}

// A line of the table as it shows: never wider than the screen.
struct ShownLine {
    uint8_t Bytes[ScreenColumns];
    uint8_t Length;

    void Take(const Text& text) {
        Length = static_cast<uint8_t>(text.Length < ScreenColumns ? text.Length : ScreenColumns);
        for (uint8_t i = 0; i < Length; ++i) Bytes[i] = text.Bytes[i];
    }
    bool Shows(const Text& text) const {
        const uint8_t length = static_cast<uint8_t>(text.Length < ScreenColumns ? text.Length : ScreenColumns);
        if (length != Length) return false;
        for (uint8_t i = 0; i < Length; ++i)
            if (Bytes[i] != text.Bytes[i]) return false;
        return true;
    }
};

// ---- drawn in place ----

struct DrawnScreen {
    uint8_t Rows;
    Text Heading;
    ShownLine Lines[MaxScreenRows + 1];  // 1-based, as the screen shows them
    bool Known[MaxScreenRows + 1];       // what the screen holds is in Lines
    uint8_t RowOfNode[NodeSlots];        // 0: not on the screen
    uint8_t NextRow;
};
PANELSET_LARGE_DATA("drawn") DrawnScreen Drawn;

// A line is drawn only when it differs from what the screen shows.
void DrawRow(uint8_t row, const Text& text) {
    if (row == 0 || row > Drawn.Rows) return;
    ShownLine& shown = Drawn.Lines[row];
    if (Drawn.Known[row] && shown.Shows(text)) return;
    for (uint8_t column = 0; column < ScreenColumns; ++column) {
        const uint8_t byte = column < text.Length ? text.Bytes[column] : ' ';
        Platform->PutCell(row, static_cast<uint8_t>(column + 1), byte, PlainAttribute);
    }
    shown.Take(text);
    Drawn.Known[row] = true;
}

void DrawText(uint8_t row, std::string_view words) {
    Text line;
    line.Assign(words);
    DrawRow(row, line);
}

void DrawTop(std::string_view words) {
    Text line;
    const Text note = NoteOf(words);
    TopLine(line, Drawn.Heading.View(), note.View());
    DrawRow(1, line);
}

// The cursor rests on the last row, out of the table's way; moving it
// shows what was drawn.
void ShowDrawn() { Platform->SetCursor(Drawn.Rows, 1); }

void BeginScreen(std::string_view heading) {
    int16_t rows = 0;
    uint16_t flags = 0;
    Platform->QueryVideo(&rows, &flags);
    Drawn.Rows = static_cast<uint8_t>(rows > MaxScreenRows ? MaxScreenRows : rows);
    Drawn.Heading.Assign(heading);
    for (uint8_t& row : Drawn.RowOfNode) row = 0;
    Drawn.NextRow = FirstNodeRow;
    DrawText(2, {});
    DrawText(3, TableColumnHeader);
    DrawText(4, TableColumnRule);
}

// Nodes beyond the screen's last rows (kept for the legend) are not shown.
void ScreenNode(int16_t node, const NodeFields& fields, bool onDisplay) {
    if (Drawn.NextRow + 2 > Drawn.Rows) return;
    Text line;
    TableNodeLine(line, node, fields, onDisplay);
    Drawn.RowOfNode[node] = Drawn.NextRow;
    DrawRow(Drawn.NextRow++, line);
}

void EndScreen() {
    DrawText(Drawn.NextRow, {});
    DrawText(static_cast<uint8_t>(Drawn.NextRow + 1), TableLegend);
    for (uint16_t row = Drawn.NextRow + 2u; row <= Drawn.Rows; ++row) DrawText(static_cast<uint8_t>(row), {});
    DrawTop("watching since "sv);
    ShowDrawn();
}

void ScreenChange(int16_t node, const NodeFields&, bool, const NodeFields& after, bool afterOnDisplay, uint16_t) {
    Text line;
    TableNodeLine(line, node, after, afterOnDisplay);
    DrawRow(Drawn.RowOfNode[node], line);
    DrawTop("last change "sv);
}

void ScreenLost(std::string_view reason) {
    Text line;
    TopLine(line, reason, LocalClockStamp().View());
    DrawRow(1, line);
    ShowDrawn();
}

// ---- written again whole ----

struct KeptTable {
    Text Heading;
    ShownLine Lines[NodeSlots];
    bool Listed[NodeSlots];
    Text Note;
};
PANELSET_LARGE_DATA("kept") KeptTable Kept;

void WriteText(std::string_view words) {
    WriteWatchLine(reinterpret_cast<const uint8_t*>(words.data()), static_cast<uint16_t>(words.size()));
}

void WriteTable() {
    Text line;
    TopLine(line, Kept.Heading.View(), Kept.Note.View());
    WriteWatchLine(line.Bytes, line.Length);
    WriteText({});
    WriteText(TableColumnHeader);
    WriteText(TableColumnRule);
    for (int16_t node = 0; node < NodeSlots; ++node) {
        if (!Kept.Listed[node]) continue;
        WriteWatchLine(Kept.Lines[node].Bytes, Kept.Lines[node].Length);
    }
    WriteText({});
    WriteText(TableLegend);
}

void BeginKept(std::string_view heading) {
    Kept.Heading.Assign(heading);
    for (bool& listed : Kept.Listed) listed = false;
}

void KeepNode(int16_t node, const NodeFields& fields, bool onDisplay) {
    Text line;
    TableNodeLine(line, node, fields, onDisplay);
    Kept.Lines[node].Take(line);
    Kept.Listed[node] = true;
}

void EndKept() {
    Kept.Note = NoteOf("watching since "sv);
    WriteTable();
}

void KeepChange(int16_t node, const NodeFields&, bool, const NodeFields& after, bool afterOnDisplay, uint16_t) {
    KeepNode(node, after, afterOnDisplay);
}

void EndKeptChanges() {
    Kept.Note = NoteOf("last change "sv);
    WriteText({});
    WriteTable();
}

void KeptLost(std::string_view reason) {
    Text line;
    line.Assign(LocalClockStamp().View());
    line.AppendByte(' ');
    line.Append(reason);
    WriteWatchLine(line.Bytes, line.Length);
}

}  // namespace

const WatchWriter ScreenWatchWriter = {
    .BeginSnapshot = BeginScreen,
    .SnapshotNode = ScreenNode,
    .EndSnapshot = EndScreen,
    .Change = ScreenChange,
    .Lost = ScreenLost,
    .EndChanges = ShowDrawn,
};

const WatchWriter RepeatedTableWatchWriter = {
    .BeginSnapshot = BeginKept,
    .SnapshotNode = KeepNode,
    .EndSnapshot = EndKept,
    .Change = KeepChange,
    .Lost = KeptLost,
    .EndChanges = EndKeptChanges,
};

}  // namespace panelset
