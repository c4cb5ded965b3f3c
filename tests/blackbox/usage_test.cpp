// The usage screen answers every unusable command line, and the exit code
// tells an empty command line (0) from a faulty one (2).
#include <gtest/gtest.h>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

// Lays out one row of a code list so that its columns match the screen: ten blanks put the even
// code in column 11 and its name in column 16. ListRow(2, "Logging on", "Online") has 2 in column
// 11, 3 in column 41 and "Online" from column 46. A left name may have up to 24 characters before
// the resize cuts it.
std::string ListRow(int leftCode, const std::string& left, const std::string& right) {
    std::string row = std::string(9, ' ') + " " + std::to_string(leftCode) + "  - " + left;
    // Returning before the padding leaves a row with a single entry without trailing blanks.
    if (right.empty()) return row;
    row.resize(39, ' ');
    return row + " " + std::to_string(leftCode + 1) + "  - " + right;
}

// Element n is screen row n + 1, so the empty strings count: the first two are rows 1 and 2, and
// the whole page has 24 rows. A line added above the lists also moves row 12, which the layout
// test below names by number.
std::vector<std::string> UsagePage() {
    return {
        "",
        "",
        " PANELSET Calling Syntax:",
        "",
        "  PANELSET /N=1 /B=14400 /U=username /F=from field /O=1 /S=3 /Q",
        "",
        "/N=  ... node number (0-250)",
        "/B=  ... valid baud rate.   If 0, then  LOCAL  is displayed.",
        "/U=  ... displayed in User field.  Maximum = 25 characters.",
        "/F=  ... displayed in From field.  Maximum = 22 characters.",
        "/O=  ... (0-6), specified node Operation:",
        ListRow(0, "Node is Down", "Waiting for Calls"),
        ListRow(2, "Logging on", "Online"),
        ListRow(4, "Event Running", "Repair Mode"),
        ListRow(6, "Receiving a Fax", ""),
        "/S=  ... (0-6), specified user Status field:",
        ListRow(0, "None", "Transferring a File"),
        ListRow(2, "Entering a Message", "In a Door"),
        ListRow(4, "Dropped to DOS", "In Personal Chat"),
        ListRow(6, "In Door Chat", ""),
        "/D   ... Deactivate NODE.  It will be removed from display.",
        "/Q   ... Quiet Mode -- NO SCREEN OUTPUT from PANELSET.",
        "",
        "  All fields except NODE NUMBER are OPTIONAL, and may be used in combination.",
    };
}

// One command line and the exit code it must give. The exit code also decides what the test
// expects on stderr: nothing for 0, a message for any other value.
struct UsageCase {
    const char* Name;
    std::vector<std::string> Args;
    int ExitCode;
    // Names are relative to the WC folder. The default lets the cases without extra files leave
    // this out.
    std::vector<std::pair<std::string, std::string>> Files = {};  // extra files in the work directory
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter by
// its name.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.Name; }

// Each Name becomes part of a GoogleTest test name, so it must be unique and hold only letters,
// digits and underscores. Some cases contain a request that would be valid alone, such as /N=1 /D
// after /?, to show that the screen replaces the update.
const UsageCase UsageCases[] = {
    {"NoArguments", {}, 0},
    {"BlanksOnly", {"   "}, 0},
    {"QuietWithoutNode", {"/Q"}, 2},
    {"NoNodeSwitch", {"/B=2400", "/U=SOMEONE"}, 2},
    {"Node251", {"/N=251"}, 2},
    {"NodeMinus1", {"/N=-1"}, 2},
    // No digit is no node number, never node 0: an empty variable in a script.
    {"NodeEmpty", {"/N=", "/D", "/Q"}, 2},
    {"NodeBlanks", {"/N=   ", "/D", "/Q"}, 2},
    {"NodeLetters", {"/N=ABC", "/B=1", "/Q"}, 2},
    {"NodeHexadecimalWithoutDigits", {"/N=&H", "/Q"}, 2},
    {"NodeExponentWithoutMantissa", {"/N=E5", "/Q"}, 2},
    {"ResponseLineEndingInNodeSwitch", {"@RESP.TXT"}, 2, {{"RESP.TXT", "/N=2 /U=Early\r\n/U=Late /Q /N="}}},
    {"QuestionMarkAsksForTheScreen", {"/?"}, 0},
    {"QuestionMarkFirstWinsOverARequest", {"/?", "/N=1", "/D"}, 0},
    {"NodeMinusHalfRoundsDownToMinus1", {"/N=-0.5"}, 2},
    {"NodeRangeCheckedBeforeBaudOverflow", {"/N=251", "/B=3000000000"}, 2},
    {"NodeHexadecimalTopBitIsNegative", {"/N=&H8000"}, 2},
    {"NodeHexadecimalFFFFIsMinus1", {"/N=&HFFFF"}, 2},
    {"NodeHugeNegativeExponentRoundsDownToMinus1", {"/N=-1E-40000"}, 2},
    // A value that holds something but no digit is no 0.
    {"BaudLetter", {"/N=1", "/B=X", "/Q"}, 2},
    {"OperationLetters", {"/N=1", "/O=ABC", "/Q"}, 2},
    {"StatusSignAlone", {"/N=1", "/S=-", "/Q"}, 2},
    {"OperationHexadecimalWithoutDigits", {"/N=1", "/O=&H", "/Q"}, 2},
    {"Operation7", {"/N=1", "/O=7"}, 2},
    {"OperationMinus1", {"/N=1", "/O=-1"}, 2},
    {"Status7", {"/N=1", "/S=7"}, 2},
    {"StatusMinus1", {"/N=1", "/S=-1"}, 2},
    {"ResponseFileMissing", {"@NOSUCH.TXT"}, 2},
    {"ResponseFileEmpty", {"@EMPTY.TXT"}, 2, {{"EMPTY.TXT", ""}}},
    {"ResponseFileWithoutNodeLine", {"@RESP.TXT"}, 2, {{"RESP.TXT", "/B=2400 /U=X\r\n/Q\r\n"}}},
    {"ResponsePatternMatchingTwoFiles", {"@*.TXT"}, 2, {{"A.TXT", "/N=1\r\n"}, {"B.TXT", "/N=2\r\n"}}},
};

class UsageScreen : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageScreen, ShowsSyntaxAndChangesNothing) {
    const UsageCase& c = GetParam();
    Host host;
    for (const auto& [name, text] : c.Files) host.Drive.WriteText("WC/" + name, text);
    // Taken after the case's files are written and before the run, so a difference found later
    // comes from the run itself.
    Bytes before = host.NodeInfo();

    RunResult run = host.Run(c.Args);

    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Stderr;
    // Asking for the screen is not an error; anything else says why.
    if (c.ExitCode == 0) EXPECT_EQ(run.Stderr, "");
    else EXPECT_EQ(run.FailureLine.rfind("panelset: ", 0), 0u) << run.Stderr;
    std::vector<std::string> expected = UsagePage();
    // This has to be an assertion that stops the test: the loop indexes the expected rows by the
    // screen's row count, and a longer screen would read past the vector's end.
    ASSERT_EQ(run.Screen.RowCount(), static_cast<int>(expected.size())) << run.Stdout;
    // Screen rows count from 1 and the vector from 0, so row 12 is compared with element 11.
    for (int row = 1; row <= run.Screen.RowCount(); ++row)
        EXPECT_EQ(run.Screen.Row(row), expected[static_cast<std::size_t>(row - 1)]) << "row " << row;
    EXPECT_EQ(host.NodeInfo(), before);
    EXPECT_FALSE(host.HasErrorLog());
}

// The last argument names each instance after its case instead of its index, so reordering the
// table does not rename tests.
INSTANTIATE_TEST_SUITE_P(Cases, UsageScreen, ::testing::ValuesIn(UsageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Column positions stated for the lists, checked apart from the page text.
TEST(UsageScreenLayout, ListColumns) {
    Host host;
    const Page page = host.Run({}).Screen;
    // The arguments are row, first column and number of cells. They are literals and not taken
    // from ListRow, so an error in that helper cannot hide here.
    EXPECT_EQ(page.At(12, 11, 1), "0");
    EXPECT_EQ(page.At(12, 14, 1), "-");
    EXPECT_EQ(page.At(12, 16, 12), "Node is Down");
    EXPECT_EQ(page.At(12, 41, 1), "1");
    EXPECT_EQ(page.At(12, 44, 1), "-");
    // Column 46 follows from the odd code in column 41 and the four characters between it and the
    // name; 17 is the length of the text.
    EXPECT_EQ(page.At(12, 46, 17), "Waiting for Calls");
}

}  // namespace
}  // namespace panelset::blackbox
