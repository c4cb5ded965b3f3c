// For the run tests: what a user sees of the program's output, read the way
// a terminal or a reader of the page would read it, and the check that the
// record screen is all there.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/page.h"

namespace panelset::posix {

// One character per cell, as its bytes.
using ScreenRow = support::CellRow;
using support::TextOf;

inline size_t CharacterLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// A terminal of `rows` by `columns` that knows the sequences the program
// draws with (cursor position, colours, clearing a line or its end, the
// scrolling region, index, line wrap off and on) and counts anything else
// it is sent as a stray: an escape sequence or control code that a user
// would see as litter.
struct TerminalView {
    std::vector<ScreenRow> Rows;
    std::vector<ScreenRow> ScrolledOff;  // above the screen now, oldest first
    std::vector<std::string> Strays;
    int LastPositionRow = 0;  // where the last cursor position put it
    int LastPositionColumn = 0;
};

inline TerminalView ReadTerminal(const std::string& output, int rows, int columns) {
    TerminalView view;
    view.Rows.assign(static_cast<size_t>(rows), ScreenRow(static_cast<size_t>(columns), " "));
    int row = 1, column = 1, top = 1, bottom = rows;
    auto index = [&] {
        if (row != bottom) {
            row = std::min(row + 1, rows);
            return;
        }
        if (top == 1) view.ScrolledOff.push_back(view.Rows.front());
        view.Rows.erase(view.Rows.begin() + (top - 1));
        view.Rows.insert(view.Rows.begin() + (bottom - 1), ScreenRow(static_cast<size_t>(columns), " "));
    };
    auto clear = [&](int from) {
        for (int c = from; c <= columns; ++c) view.Rows[row - 1][c - 1] = " ";
    };
    for (size_t at = 0; at < output.size();) {
        const unsigned char byte = static_cast<unsigned char>(output[at]);
        if (byte == 0x1B && at + 1 < output.size() && output[at + 1] == 'D') {
            index();
            at += 2;
        } else if (byte == 0x1B && at + 1 < output.size() && output[at + 1] == '[') {
            const size_t end = output.find_first_not_of("0123456789;?", at + 2);
            if (end == std::string::npos) {
                view.Strays.push_back(output.substr(at));
                break;
            }
            const std::string parameters = output.substr(at + 2, end - at - 2);
            const std::string sequence = output.substr(at, end + 1 - at);
            const int first = std::atoi(parameters.c_str());
            const size_t semicolon = parameters.find(';');
            const int second = semicolon == std::string::npos ? 0 : std::atoi(parameters.c_str() + semicolon + 1);
            switch (output[end]) {
            case 'H':
                row = std::clamp(first == 0 ? 1 : first, 1, rows);
                column = std::clamp(second == 0 ? 1 : second, 1, columns);
                view.LastPositionRow = first;
                view.LastPositionColumn = second;
                break;
            case 'm': break;
            case 'K':
                if (parameters == "" || parameters == "0") clear(column);
                else if (parameters == "2") clear(1);
                else view.Strays.push_back(sequence);
                break;
            case 'r':
                top = parameters.empty() ? 1 : std::clamp(first, 1, rows);
                bottom = parameters.empty() ? rows : std::clamp(second, top, rows);
                row = column = 1;
                break;
            case 'l':
            case 'h':
                if (parameters != "?7") view.Strays.push_back(sequence);
                break;
            default: view.Strays.push_back(sequence);
            }
            at = end + 1;
        } else if (byte == '\r') {
            column = 1;
            ++at;
        } else if (byte == '\n') {
            index();
            ++at;
        } else if (byte < 0x20 || byte == 0x7F) {
            view.Strays.push_back(std::string(1, static_cast<char>(byte)));
            ++at;
        } else {
            const size_t length = std::min(CharacterLength(byte), output.size() - at);
            view.Rows[row - 1][column - 1] = output.substr(at, length);
            column = std::min(column + 1, columns);  // line wrap is off
            at += length;
        }
    }
    return view;
}

struct BoxGlyphs {
    std::string TopLeft, TopRight, BottomLeft, BottomRight, JoinLeft, JoinRight, Horizontal, Vertical;
};

const BoxGlyphs Utf8Box{"╔", "╗", "╚", "╝", "╠", "╣", "═", "║"};
const BoxGlyphs AsciiBox{"+", "+", "+", "+", "+", "+", "=", "|"};

// What scrolled off the screen and what is on it, the `height` rows that
// end with the last bottom rule of a box; empty when there is none.
inline std::vector<ScreenRow> LastBox(const TerminalView& view, const BoxGlyphs& box, int height) {
    std::vector<ScreenRow> all = view.ScrolledOff;
    all.insert(all.end(), view.Rows.begin(), view.Rows.end());
    for (size_t row = all.size(); row-- > 0;) {
        const ScreenRow& cells = all[row];
        if (cells.size() < 2 || cells[0] != box.BottomLeft || cells[1] != box.Horizontal) continue;
        if (row + 1 < static_cast<size_t>(height)) return {};
        return {all.begin() + (row + 1 - height), all.begin() + row + 1};
    }
    return {};
}

// The banner box from row 1 to `bottomRow`, columns 1 to 79, with its
// separator on row 5, unbroken; and each of `texts` on a row of its own.
inline void ExpectWholeScreen(const std::vector<ScreenRow>& rows, int bottomRow, const BoxGlyphs& box,
                              const std::vector<std::string>& texts) {
    ASSERT_GE(rows.size(), static_cast<size_t>(bottomRow));
    auto rule = [&](const std::string& left, const std::string& right) {
        ScreenRow cells{left};
        cells.insert(cells.end(), 77, box.Horizontal);
        cells.push_back(right);
        return TextOf(cells);
    };
    auto firstColumns = [&](int row) {
        const ScreenRow& cells = rows[row - 1];
        return TextOf(ScreenRow(cells.begin(), cells.begin() + std::min<size_t>(79, cells.size())));
    };
    EXPECT_EQ(firstColumns(1), rule(box.TopLeft, box.TopRight));
    EXPECT_EQ(firstColumns(5), rule(box.JoinLeft, box.JoinRight));
    EXPECT_EQ(firstColumns(bottomRow), rule(box.BottomLeft, box.BottomRight));
    for (int row = 2; row < bottomRow; ++row) {
        if (row == 5) continue;
        const ScreenRow& cells = rows[row - 1];
        ASSERT_GE(cells.size(), 79u) << "row " << row << ": " << TextOf(cells);
        EXPECT_EQ(cells[0], box.Vertical) << "row " << row << ": " << TextOf(cells);
        EXPECT_EQ(cells[78], box.Vertical) << "row " << row << ": " << TextOf(cells);
    }
    for (const std::string& text : texts) {
        const bool shown = std::any_of(rows.begin(), rows.begin() + bottomRow, [&](const ScreenRow& cells) {
            return TextOf(cells).find(text) != std::string::npos;
        });
        EXPECT_TRUE(shown) << "\"" << text << "\" is not on the screen";
    }
}

inline bool AllAscii(const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace panelset::posix
