// The node list as a table for people: the BBS heading, a line per node in
// fixed columns, and the legend.
#include "nodefile/name_tables.h"
#include "nodefile/node_layout.h"
#include "nodefile/node_list.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

// Only the heading is cut to this; a node's line is not.
constexpr uint16_t LineWidth = 79;

// The length is tested before the byte, so a line of nothing but blanks ends empty and no byte
// before the start is read.
void DropTrailingBlanks(Text& line) {
    while (line.Length > 0 && line.Bytes[line.Length - 1] == ' ') --line.Length;
}

}  // namespace

const std::string_view TableColumnHeader = "Node Baud  User                      From                   Activity"sv;
const std::string_view TableColumnRule =
    "---- ----- ------------------------- ---------------------- -------------------"sv;
const std::string_view TableLegend = "* = on the host's node display"sv;

namespace {

void WriteLine(Text& line) {
    DropTrailingBlanks(line);
    WriteListLine(line.Bytes, line.Length);
}

void WriteText(std::string_view text) {
    Text line;
    line.Assign(text);
    WriteLine(line);
}

// The padding is counted from the cut text, which works because AppendShown puts out one byte for
// each byte it takes: 4 letters in a width of 25 get 21 blanks.
void AppendPadded(Text& line, std::string_view text, uint16_t width) {
    text = Head(text, width);
    AppendShown(line, text);
    for (size_t i = text.size(); i < width; ++i) line.AppendByte(' ');
}

// A value with more digits than `width` is written whole and moves the rest of the line right. 7
// in a width of 3 becomes two blanks and the digit; ten digits hold the largest uint32_t.
void AppendRightAligned(Text& line, uint32_t value, uint16_t width) {
    char digits[10];
    uint8_t count = DecimalDigits(value, digits);
    for (uint16_t i = count; i < width; ++i) line.AppendByte(' ');
    line.AppendDecimal(value);
}

void WriteHeading(std::string_view heading) {
    Text line;
    line.Clear();
    AppendShown(line, Head(heading, LineWidth));
    WriteLine(line);
    WriteText({});
    WriteText(TableColumnHeader);
    WriteText(TableColumnRule);
}

}  // namespace

// The display mark and the three-place number together fill the four places under "Node", and the
// column widths here must match TableColumnHeader and TableColumnRule.
void TableNodeLine(Text& line, int16_t node, const NodeFields& fields, bool onDisplay) {
    line.Clear();
    line.AppendByte(onDisplay ? '*' : ' ');
    AppendRightAligned(line, static_cast<uint32_t>(node), 3);
    line.AppendByte(' ');
    // The word is five letters, as wide as the baud column, so the texts after it stay aligned.
    if (fields.Baud == 0) line.Append("LOCAL"sv);
    else AppendRightAligned(line, fields.Baud, 5);
    line.AppendByte(' ');
    AppendPadded(line, fields.User.View(), UserTextWidth);
    line.AppendByte(' ');
    AppendPadded(line, fields.From.View(), FromTextWidth);
    line.AppendByte(' ');
    line.Append(ActivityName(fields));
    DropTrailingBlanks(line);
}

namespace {

// TableNodeLine has already dropped the trailing blanks, so the line goes straight out.
void WriteNodeLine(int16_t node, const NodeFields& fields, bool onDisplay) {
    Text line;
    TableNodeLine(line, node, fields, onDisplay);
    WriteListLine(line.Bytes, line.Length);
}

void WriteLegend() {
    WriteText({});
    WriteText(TableLegend);
}

}  // namespace

// Its watch is chosen for the terminal (WatchWriterOf).
const ListFormat TableFormat = {
    .Writer = {.Begin = WriteHeading, .Node = WriteNodeLine, .End = WriteLegend},
    .Watch = nullptr,
};

}  // namespace panelset
