// The usage screen, row by row and colour by colour, and the name tables
// that its two lists show.
#include "driver/command_line.h"
#include "driver/main_sequence.h"
#include "driver/usage_screen.h"
#include "nodefile/name_tables.h"
#include "unit_support.h"

namespace panelset {
namespace {

using namespace fake;

// Ends runs on an empty or unusable command tail and compares what is left on the fake screen with
// the expected text and colours. Padded and ListRow build the expected rows at the full 80
// columns, because whole rows are compared. The fixture dirties the screen first, so a cell that
// was not redrawn shows as a dot or in the wrong colour. The name tables are checked directly,
// without the fixture.
std::string Padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

// A list row: the even entry from column 10, the odd one from column 40.
std::string ListRow(int left, const char* leftName, const char* rightName) {
    // Nine blanks and one more put the number in column 11, the dash in 14 and the name from 16.
    std::string row = std::string(9, ' ') + " " + std::to_string(left) + "  - " + leftName;
    if (rightName == nullptr) return Padded(row);
    // Brings the left half to 39 columns, so that the odd number lands in 41 and its name in 46; a
    // left name over 24 characters would be cut.
    row.resize(39, ' ');
    return Padded(row + " " + std::to_string(left + 1) + "  - " + rightName);
}

class UsageScreenTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Painted after the base reset, which would otherwise wipe it.
        FillScreen('.', Attribute(4, 2));
        StartUp();
    }
};

TEST_F(UsageScreenTest, ListsTheSyntaxTheSwitchesAndBothVocabularies) {
    // /Q alone gives no node number, so the request is unusable, and the screen must appear in
    // spite of quiet mode.
    SetCommandTail("/Q");
    EXPECT_EQ(ExitCodeOf([] { ParseCommandLine(); }), ExitUnusableRequest);
    const std::string rows[] = {
        Padded(""),
        Padded(""),
        Padded(" PANELSET Calling Syntax: "),
        Padded(""),
        Padded("  PANELSET /N=1 /B=14400 /U=username /F=from field /O=1 /S=3 /Q"),
        Padded(""),
        Padded("/N=  ... node number (0-250)"),
        Padded("/B=  ... valid baud rate.   If 0, then  LOCAL  is displayed."),
        Padded("/U=  ... displayed in User field.  Maximum = 25 characters."),
        Padded("/F=  ... displayed in From field.  Maximum = 22 characters."),
        Padded("/O=  ... (0-6), specified node Operation:"),
        ListRow(0, "Node is Down", "Waiting for Calls"),
        ListRow(2, "Logging on", "Online"),
        ListRow(4, "Event Running", "Repair Mode"),
        ListRow(6, "Receiving a Fax", nullptr),
        Padded("/S=  ... (0-6), specified user Status field:"),
        ListRow(0, "None", "Transferring a File"),
        ListRow(2, "Entering a Message", "In a Door"),
        ListRow(4, "Dropped to DOS", "In Personal Chat"),
        ListRow(6, "In Door Chat", nullptr),
        Padded("/D   ... Deactivate NODE.  It will be removed from display."),
        Padded("/Q   ... Quiet Mode -- NO SCREEN OUTPUT from PANELSET."),
        Padded(""),
        Padded("  All fields except NODE NUMBER are OPTIONAL, and may be used in combination."),
        Padded(""),
    };
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(row), rows[row - 1]) << "row " << row;
    // Pins the columns independently of ListRow: digits in 11 and 41, dashes in 14 and 44.
    EXPECT_EQ(RowText(12, 11, 11) + RowText(12, 14, 14) + RowText(12, 41, 41) + RowText(12, 44, 44), "0-1-");
}

TEST_F(UsageScreenTest, OnlyTheTitleIsBlackOnGreyAndTheListsAreGrey) {
    SetCommandTail("/U=nobody");
    EXPECT_EQ(ExitCodeOf([] { ParseCommandLine(); }), ExitUnusableRequest);
    EXPECT_EQ(CellAttribute(3, 1), Attribute(0, 7));
    // The title is 26 characters long with its outer blanks, so its grey background must stop
    // here.
    EXPECT_EQ(CellAttribute(3, 26), Attribute(0, 7));
    EXPECT_EQ(CellAttribute(3, 27), Attribute(7, 0));  // cleared in the start-up colours
    for (int row : {5, 7, 11, 16, 21, 22, 24}) EXPECT_EQ(CellAttribute(row, 1), Attribute(15, 0)) << row;
    // The first and last rows of both lists, at the number and at the first letter of the name.
    for (int row : {12, 15, 17, 20}) {
        EXPECT_EQ(CellAttribute(row, 11), Attribute(7, 0)) << row;
        EXPECT_EQ(CellAttribute(row, 16), Attribute(7, 0)) << row;
    }
    EXPECT_EQ(CellAttribute(12, 46), Attribute(7, 0));
    EXPECT_EQ(Column80Writes(), 0);
}

TEST_F(UsageScreenTest, AnEmptyCommandLineEndsWithZeroAndAnyOtherWithTwo) {
    SetCommandTail("");
    EXPECT_EQ(RunWithFake(), ExitUpdated);
    EXPECT_EQ(RowText(3, 1, 26), " PANELSET Calling Syntax: ");
    SetCommandTail("/N=999");
    EXPECT_EQ(RunWithFake(), ExitUnusableRequest);
    EXPECT_EQ(OpenCalls() + CreateCalls(), 0);  // nothing read or written
}

TEST(NameTablesTest, HoldTheSevenNamesOfEachCodeWithoutBlanks) {
    const char* operations[] = {"Node is Down",  "Waiting for Calls", "Logging on",     "Online",
                                "Event Running", "Repair Mode",       "Receiving a Fax"};
    const char* statuses[] = {"None",           "Transferring a File", "Entering a Message", "In a Door",
                              "Dropped to DOS", "In Personal Chat",    "In Door Chat"};
    // Both arrays hold seven entries in code order, so a NameCount above 7 would read past them:
    // add the new names here when it grows.
    for (int code = 0; code < NameCount; ++code) {
        EXPECT_EQ(OperationName(static_cast<int16_t>(code)), operations[code]);
        EXPECT_EQ(StatusName(static_cast<int16_t>(code)), statuses[code]);
    }
}

}  // namespace
}  // namespace panelset
