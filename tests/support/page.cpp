/*
 * Splits program output into rows and rows into cells once, in the constructor, and answers later
 * questions from that table. Rows and columns count from 1, and asking for one that does not exist
 * yields blanks or an empty text, not an error. TextOf joins what CellsOf split, so even broken
 * bytes come back unchanged.
 */
#include "tests/support/page.h"

namespace panelset::support {

namespace {

// The length of the UTF-8 character at `at`, or 1 when the bytes there are
// not one: a broken byte then stands in a cell of its own and shows up as a
// mismatch instead of swallowing the characters after it.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80         ? 1
                               : (lead >> 5) == 6  ? 2
                               : (lead >> 4) == 14 ? 3
                               : (lead >> 3) == 30 ? 4
                                                   : 0;
    // A character cut off by the end of the text counts as broken too: E2 94 at the end becomes
    // two cells.
    if (length == 0 || at + length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
    return length;
}

}  // namespace

CellRow CellsOf(const std::string& line, Cells cells) {
    CellRow row;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t length = cells == Cells::Utf8 ? Utf8Length(line, at) : 1;
        row.push_back(line.substr(at, length));
        at += length;
    }
    return row;
}

std::string TextOf(const CellRow& cells) {
    std::string text;
    for (const std::string& cell : cells) text += cell;
    return text;
}

Page::Page(const std::string& output, const std::string& lineEnd, Cells cells) {
    // A line end at the very end adds no row, while "a\n\nb" gives three, the middle one empty.
    // The line end must not be empty, or the position would not advance.
    for (std::size_t at = 0; at < output.size();) {
        std::size_t end = output.find(lineEnd, at);
        if (end == std::string::npos) end = output.size();
        rows_.push_back(CellsOf(output.substr(at, end - at), cells));
        at = end + lineEnd.size();
    }
}

std::string Page::Row(int row) const { return row < 1 || row > RowCount() ? std::string() : TextOf(rows_[row - 1]); }

std::string Page::At(int row, int column, int length) const {
    static const CellRow none;
    const CellRow& cells = row >= 1 && row <= RowCount() ? rows_[row - 1] : none;
    std::string cut;
    // Columns missing on either side become blanks, so the result has `length` cells even for a
    // row that does not exist.
    for (int c = column; c < column + length; ++c)
        cut += c >= 1 && c <= static_cast<int>(cells.size()) ? cells[c - 1] : std::string(" ");
    return cut;
}

std::string Page::Inside(int row) const {
    std::string inside = At(row, 2, 77);
    // In an all-blank row the search gives npos, and npos + 1 wraps to 0, which clears the text.
    inside.erase(inside.find_last_not_of(' ') + 1);
    return inside;
}

std::string Page::Text() const {
    std::string text;
    for (int r = 1; r <= RowCount(); ++r) text += Row(r) + "\n";
    return text;
}

std::vector<std::string> Page::Rows() const {
    std::vector<std::string> rows;
    for (const CellRow& cells : rows_) rows.push_back(TextOf(cells));
    return rows;
}

}  // namespace panelset::support
