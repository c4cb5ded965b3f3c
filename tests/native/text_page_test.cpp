/*
 * Draws into a Page in memory and compares what PageText prints from it. Each test clears its page
 * first, then writes cells by row and column, both counted from 1.
 */
#include "platform/native/text_page.h"

#include <gtest/gtest.h>

namespace panelset::native {
namespace {

void Write(Page& page, int row, int column, const std::string& text) {
    for (char c : text) PutPageCell(page, row, column++, static_cast<uint8_t>(c), 7);
}

TEST(PageScreen, NothingDrawnPrintsNothing) {
    Page page;
    ClearPage(page);
    EXPECT_EQ(PageText(page, "\n", Charset::Utf8), "");
    // Blanks that were written count the same as cells never touched.
    Write(page, 3, 1, "    ");
    EXPECT_EQ(PageText(page, "\n", Charset::Utf8), "");
}

TEST(PageScreen, RowsUpToTheLastNonBlankWithoutTrailingBlanks) {
    Page page;
    ClearPage(page);
    Write(page, 2, 5, "Node 5   ");
    Write(page, 4, 1, "x");
    PutPageCell(page, 4, 80, '|', 7);
    PutPageCell(page, 26, 1, 'Z', 7);  // off the page
    PutPageCell(page, 1, 81, 'Z', 7);
    // "x" in column 1, blanks in 2 to 79 and the bar in 80 fill the row exactly.
    const std::string row4 = "x" + std::string(78, ' ') + "|";
    EXPECT_EQ(PageText(page, "\n", Charset::Utf8), "\n    Node 5\n\n" + row4 + "\n");
}

TEST(PageScreen, BoxCharactersPrintAsUtf8) {
    Page page;
    ClearPage(page);
    Write(page, 1, 1, "\xC9\xCD\xBB");
    // The length is given because the text would otherwise end at its NUL, which prints as a
    // blank.
    Write(page, 2, 1, std::string("a\0b", 3));
    EXPECT_EQ(PageText(page, "\n", Charset::Utf8), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\na b\n");
}

TEST(PageScreen, ScrollMovesRowsUpWithinTheWindow) {
    Page page;
    ClearPage(page);
    Write(page, 1, 1, "one");
    Write(page, 2, 1, "two");
    Write(page, 3, 1, "three");
    Write(page, 5, 1, "outside");
    ScrollPageUp(page, 1, 3, 7);
    EXPECT_EQ(PageText(page, "\n", Charset::Utf8), "two\nthree\n\n\noutside\n");
    // Over all 25 rows, the row that the smaller window left alone moves too, from 5 to 4.
    ScrollPageUp(page, 1, 25, 7);
    EXPECT_EQ(PageText(page, "\n", Charset::Utf8), "three\n\n\noutside\n");
}

}  // namespace
}  // namespace panelset::native
