// A page of program output read the way its reader sees it: rows split at
// the line end, and each row a run of cells, one character each, so that a
// column is an index.
#pragma once

#include <string>
#include <vector>

namespace panelset::support {

enum class Cells {
    Utf8,   // a cell is one UTF-8 character; a byte that starts none is a cell of its own
    Bytes,  // a cell is one byte (code page 437 and other one-byte sets)
};

// One character per cell, as its bytes.
using CellRow = std::vector<std::string>;

class Page {
public:
    // Rows end at `lineEnd` (a bare LF does not end a row of a CR LF page);
    // a last row without one counts when it is not empty.
    explicit Page(const std::string& output, const std::string& lineEnd = "\n", Cells cells = Cells::Utf8);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Row `row` (1-based) as it was written, "" past the last row.
    std::string Row(int row) const;
    // `length` columns from `column` (1-based), blank-padded past the row's end.
    std::string At(int row, int column, int length) const;
    // Columns 2 to 78 (inside the banner's side bars), trailing blanks cut.
    std::string Inside(int row) const;
    // Every row followed by LF, whatever the page's own line end.
    std::string Text() const;
    std::vector<std::string> Rows() const;
    const std::vector<CellRow>& CellRows() const { return rows_; }

private:
    std::vector<CellRow> rows_;
};

// The cells of one line.
CellRow CellsOf(const std::string& line, Cells cells = Cells::Utf8);
std::string TextOf(const CellRow& cells);

}  // namespace panelset::support
