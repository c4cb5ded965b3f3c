// PANELSET.COM on DOS: each case lays out a drive C: with a sample host,
// runs the real program in DOSBox and checks the exit code, the host's files
// and the text screen, cell by cell with its colours.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "state/version.h"
#include "tests/dosbox/dosbox_harness.h"
#include "tests/support/process.h"
#include "tests/support/programs.h"
#include "tests/release/zip_reader.h"
#include "tests/support/json_decode.h"
#include "tests/support/node_listing.h"
#include "tools/bbs_fixtures.h"

namespace {

namespace fx = panelset::fixtures;
using dosbox::Cp437;
using dosbox::Screen;
using dosbox::Session;

// Colours of a colour display: requested 7 on 0 and 15 on 0 come out as
// 11 on 1 (the box) and 14 on 1 (messages).
constexpr uint8_t BoxColour = 0x1B;
constexpr uint8_t MessageColour = 0x1E;
constexpr uint8_t PlainGrey = 0x07;

constexpr char Heading[] = "DOSBOX TEST BBS";

fx::NodeInfoPlan TestNodes() {
    fx::NodeInfoPlan nodes;
    nodes.Nodes.resize(4);
    nodes.Nodes[1] = {true, 3, 3, "Red Fox", -1, "Lake Town", -1, 9600};
    nodes.Nodes[2] = {true, 1, 0, "Old Name", -1, "Old Place", -1, 2400};
    return nodes;
}

class DosboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (dosbox::FindDosbox().empty())
            SKIP_OUTSIDE_CI("dosbox is not installed (Debian package dosbox): the DOSBox tests are skipped");
        session.CopyIn(PANELSET_COM, "PANELSET.COM");
        session.CopyIn(SCRDUMP_COM, "SCRDUMP.COM");
        session.CopyIn(PUTKEY_COM, "PUTKEY.COM");
        session.CopyIn(PROBE_COM, "PROBE.COM");
        session.CopyIn(OPENSPY_COM, "OPENSPY.COM");
        session.CopyIn(ROWS50_COM, "ROWS50.COM");
    }

    // MAKEWILD.DAT and NODEINFO.DAT in C:\WC, the host's usual home.
    void SampleHost(fx::MakewildPlan makewild = {}) {
        makewild.HeadingText = Heading;
        makewild.NodeInfoDir = "C:\\WC\\";
        session.Put("WC\\MAKEWILD.DAT", fx::BuildMakewild(makewild));
        nodeInfoBefore = fx::BuildNodeInfo(TestNodes());
        session.Put("WC\\NODEINFO.DAT", nodeInfoBefore);
    }

    void Run(int timeoutSeconds = 60) {
        ASSERT_TRUE(session.Run(timeoutSeconds)) << session.Failure();
        RecordProperty("dosbox_seconds", std::to_string(session.Seconds()));
        screen = session.ReadScreen();
    }

    // Only the fields of `node` may differ from the file the host wrote
    // (and the node's map bit in record 0 when `mapMayChange`).
    void ExpectOnlyNodeChanged(int node) {
        const fx::Bytes after = session.Get("WC\\NODEINFO.DAT");
        ASSERT_EQ(after.size(), nodeInfoBefore.size());
        const std::size_t record = fx::NodeRecordOffset(node);
        for (std::size_t offset : fx::DifferingOffsets(nodeInfoBefore, after)) {
            const bool inRecord = offset >= record && offset < record + fx::nodeinfo::RecordSize;
            EXPECT_TRUE(inRecord && fx::IsNodeFieldOffset(offset - record)) << "byte " << offset << " changed";
        }
    }

    std::string Row(int row) const { return screen.Text(row); }

    Session session;
    Screen screen{};
    fx::Bytes nodeInfoBefore;
};

// A row of the banner box: side bars in columns 1 and 79, texts placed at
// their columns, column 80 untouched by the box (blank).
class BoxRow {
public:
    BoxRow() : cells_(Cp437("║") + std::string(77, ' ') + Cp437("║") + " ") {}
    // A row without the box, as quiet mode leaves it.
    static BoxRow Bare() {
        BoxRow row;
        row.cells_ = std::string(80, ' ');
        return row;
    }
    BoxRow& At(int column, const std::string& text) {
        cells_.replace(column - 1, text.size(), text);
        return *this;
    }
    BoxRow& Centred(const std::string& text) { return At(40 - static_cast<int>(text.size()) / 2, text); }
    static std::string Rule(const char* left, const char* right) {
        std::string rule = Cp437(left);
        for (int i = 0; i < 77; ++i) rule += Cp437("═");
        return rule + Cp437(right) + " ";
    }
    operator std::string() const { return cells_; }

private:
    std::string cells_;
};

TEST_F(DosboxTest, UpdateWritesTheRecordAndShowsBothColumnsInColour) {
    SampleHost();
    session.Before("CD \\WC");
    session.Command("C:\\PANELSET.COM /N=1 /B=14400 /U=Night Owl /F=Lake Town /O=3 /S=2");
    Run();

    EXPECT_EQ(session.ExitCode(), 0);
    const fx::DecodedNode node = fx::DecodeNode(session.Get("WC\\NODEINFO.DAT"), 1);
    EXPECT_EQ(node.User, "NIGHT OWL");
    EXPECT_EQ(node.From, "LAKE TOWN");
    EXPECT_EQ(node.Baud, 14400);
    EXPECT_EQ(node.Operation, 3);
    EXPECT_EQ(node.Status, 2);
    ExpectOnlyNodeChanged(1);
    EXPECT_FALSE(session.Exists("WC\\PANELSET.ERR"));

    // The run ends with a line end on the last row, which scrolls the whole
    // screen up by one: the box's top rule is gone and row 25 is blank.
    const std::map<int, std::string> expected = {
        {1, BoxRow().Centred(" PANELSET, version " PANELSET_VERSION_TEXT ",  for Wildcat 4.x systems ")},
        {4, BoxRow::Rule("╠", "╣")},
        {5, BoxRow().Centred(Heading)},
        {6, BoxRow()},
        {7, BoxRow().At(10, "  EXISTING RECORD                   REVISED RECORD")},
        {8, BoxRow().At(10, "===================               ===================")},
        {9, BoxRow()},
        {10, BoxRow().At(10, "Node: 1 ").At(45, "Node: 1 ")},
        {12, BoxRow().At(10, "Baud: 9600 ").At(45, "Baud: 14400 ")},
        {14, BoxRow().At(10, "User: Red Fox").At(45, "User: NIGHT OWL")},
        {16, BoxRow().At(10, "From: Lake Town").At(45, "From: LAKE TOWN")},
        {18, BoxRow().At(10, "NoOp: Online").At(45, "NoOp: Online")},
        {20, BoxRow().At(10, "Stat: In a Door").At(45, "Stat: Entering a Message")},
        {21, BoxRow()},
        {22, BoxRow().Centred("NODEINFO.DAT is updated.")},
        {23, BoxRow()},
        {24, BoxRow::Rule("╚", "╝")},
        {25, std::string(80, ' ')},
    };
    for (const auto& [row, text] : expected) EXPECT_EQ(Row(row), text) << "row " << row << "\n" << screen.Picture();
    // The two credit lines are the author's words: non-empty, inside the box.
    for (int row : {2, 3}) {
        EXPECT_EQ(Row(row).substr(0, 1), Cp437("║")) << screen.Picture();
        EXPECT_NE(Row(row).substr(1, 77), std::string(77, ' ')) << "row " << row;
    }

    // Colours: frame and banner texts 11 on 1, everything the run printed
    // later 14 on 1; the scrolled-in row is the closing 7 on 0.
    for (int row = 1; row <= 24; ++row) {
        for (int column = 1; column <= 79; ++column) {
            const uint8_t c = screen.Characters[row - 1][column - 1];
            if (c == ' ') continue;
            const bool frame = column == 1 || column == 79 || row == 4 || row == 24 || row <= 3;
            EXPECT_EQ(screen.Attribute(row, column), frame ? BoxColour : MessageColour)
                << "row " << row << " column " << column;
        }
    }
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(screen.Attribute(25, column), PlainGrey);
    EXPECT_EQ(screen.CursorRow, 25);
}

// A Hercules card: a monochrome display of 24 rows whatever the card says,
// grey box and bright messages.  The closing line end on row 24 moves to
// row 25 without scrolling anything away.
TEST_F(DosboxTest, UpdateOnHerculesIsMonochromeOnTwentyFourRows) {
    SampleHost();
    session.Machine("hercules");
    session.Before("CD \\WC");
    session.Command("C:\\PANELSET.COM /N=1 /B=2400");
    Run();

    EXPECT_EQ(session.ExitCode(), 0);
    EXPECT_EQ(fx::DecodeNode(session.Get("WC\\NODEINFO.DAT"), 1).Baud, 2400);
    EXPECT_EQ(Row(1), BoxRow::Rule("╔", "╗")) << screen.Picture();
    EXPECT_EQ(Row(6), std::string(BoxRow().Centred(Heading)));
    EXPECT_EQ(Row(13), std::string(BoxRow().At(10, "Baud: 9600 ").At(45, "Baud: 2400 ")));
    EXPECT_EQ(Row(23), std::string(BoxRow().Centred("NODEINFO.DAT is updated.")));
    EXPECT_EQ(Row(24), BoxRow::Rule("╚", "╝"));
    EXPECT_EQ(Row(25), std::string(80, ' '));
    for (int row = 1; row <= 24; ++row) {
        for (int column = 1; column <= 79; ++column) {
            if (screen.Characters[row - 1][column - 1] == ' ') continue;
            const bool frame = column == 1 || column == 79 || row == 1 || row == 5 || row == 24 || row <= 4;
            EXPECT_EQ(screen.Attribute(row, column), frame ? 0x07 : 0x0F) << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(screen.CursorRow, 25);
}

// A VGA in its 50-row mode: the box reaches down to row 50; the closing
// line end there scrolls it up by one, as on 25 rows.
TEST_F(DosboxTest, UpdateOnFiftyRowsFramesTheWholeScreen) {
    SampleHost();
    session.Before("C:\\ROWS50.COM");
    session.Before("CD \\WC");
    session.Command("C:\\PANELSET.COM /N=1 /B=2400");
    Run();

    EXPECT_EQ(session.ExitCode(), 0);
    ASSERT_EQ(screen.Rows, 50);
    EXPECT_EQ(Row(1),
              std::string(BoxRow().Centred(" PANELSET, version " PANELSET_VERSION_TEXT ",  for Wildcat 4.x systems ")))
        << screen.Picture();
    EXPECT_EQ(Row(22), std::string(BoxRow().Centred("NODEINFO.DAT is updated.")));
    for (int row = 23; row <= 48; ++row) EXPECT_EQ(Row(row), std::string(BoxRow())) << "row " << row;
    EXPECT_EQ(Row(49), BoxRow::Rule("╚", "╝"));
    EXPECT_EQ(Row(50), std::string(80, ' '));
    EXPECT_EQ(screen.Attribute(49, 40), BoxColour);
}

TEST_F(DosboxTest, QuietUpdateWritesTheRecordAndDrawsNothing) {
    SampleHost();
    session.Before("CD \\WC");
    session.Command("C:\\PANELSET.COM /N=2 /B=2400 /U=Quiet One /Q");
    Run();

    EXPECT_EQ(session.ExitCode(), 0);
    const fx::DecodedNode node = fx::DecodeNode(session.Get("WC\\NODEINFO.DAT"), 2);
    EXPECT_EQ(node.User, "QUIET ONE");
    EXPECT_EQ(node.Baud, 2400);
    ExpectOnlyNodeChanged(2);
    const std::string boxCharacters = Cp437("╔╗╚╝═║╠╣");
    ASSERT_EQ(screen.Rows, 25);
    for (int row = 1; row <= screen.Rows; ++row) {
        EXPECT_EQ(Row(row).find_first_of(boxCharacters), std::string::npos) << screen.Picture();
        for (int column = 1; column <= Screen::Columns; ++column) {
            EXPECT_NE(screen.Attribute(row, column), BoxColour) << "row " << row << " column " << column;
            EXPECT_NE(screen.Attribute(row, column), MessageColour) << "row " << row << " column " << column;
        }
    }
}

// The program a sysop unpacks from the DOS release archive is the one that
// works: unpacked here by our own reader, run from its own directory.
// An empty value is an empty text: the logoff a batch file writes blanks
// both texts instead of storing the rest of the line as the user.
TEST_F(DosboxTest, EmptyValuesBlankBothTexts) {
    SampleHost();
    session.Before("CD \\WC");
    session.Command("C:\\PANELSET.COM /N=1 /U= /F= /O=1 /Q");
    Run();

    EXPECT_EQ(session.ExitCode(), 0);
    const fx::DecodedNode node = fx::DecodeNode(session.Get("WC\\NODEINFO.DAT"), 1);
    EXPECT_EQ(node.User, "");
    EXPECT_EQ(node.From, "");
    EXPECT_EQ(node.Operation, 1);
    ExpectOnlyNodeChanged(1);
}

// The manual's indented batch example that names itself `name` on its REM
// line, unindented and with CR LF line ends.
std::string ManualBatch(const std::string& name) {
    std::ifstream manual(PANELSET_DOC_DIR "/dos-manual.txt");
    std::string line, batch;
    bool found = false;
    while (std::getline(manual, line)) {
        if (line == "    @ECHO OFF") batch.clear();
        if (line.rfind("    ", 0) != 0) {
            if (found) break;
            batch.clear();
            continue;
        }
        batch += line.substr(4) + "\r\n";
        if (line.rfind("    REM " + name + " ", 0) == 0) found = true;
    }
    return found ? batch : std::string();
}

// PANELSET.DOC's ONLINE.BAT with a caller's name cleaned as the manual
// says, its LOGOFF.BAT, and both without a node number, in one session.
TEST_F(DosboxTest, TheManualsBatchFilesUpdateOnlyTheirNodes) {
    SampleHost();
    for (const char* name : {"ONLINE.BAT", "LOGOFF.BAT"}) {
        const std::string batch = ManualBatch(name);
        ASSERT_FALSE(batch.empty()) << name << " is not in PANELSET.DOC";
        session.PutText(std::string("WC\\") + name, batch);
    }
    session.Before("CD \\WC");
    session.Before("PATH C:\\");
    session.Before("CALL ONLINE.BAT 1 AC-DC");
    session.Before("CALL LOGOFF.BAT 2");
    session.Before("CALL LOGOFF.BAT");
    session.Command("CALL ONLINE.BAT");
    Run();

    const fx::Bytes after = session.Get("WC\\NODEINFO.DAT");
    EXPECT_TRUE(fx::NodeActive(after, 1));
    EXPECT_TRUE(fx::NodeActive(after, 2));
    const fx::DecodedNode online = fx::DecodeNode(after, 1);
    EXPECT_EQ(online.User, "AC-DC");
    EXPECT_EQ(online.Operation, 3);
    EXPECT_EQ(online.Status, 3);
    const fx::DecodedNode loggedOff = fx::DecodeNode(after, 2);
    EXPECT_EQ(loggedOff.User, "");
    EXPECT_EQ(loggedOff.From, "");
    EXPECT_EQ(loggedOff.Operation, 1);
    for (std::size_t offset : fx::DifferingOffsets(nodeInfoBefore, after)) {
        const bool inNode1Or2 = offset >= fx::NodeRecordOffset(1) && offset < fx::NodeRecordOffset(3);
        EXPECT_TRUE(inNode1Or2) << "byte " << offset << " changed";
    }
}

TEST_F(DosboxTest, ProgramFromTheReleaseArchiveUpdatesARecord) {
    std::string error;
    const ziptest::Archive archive = ziptest::ReadArchive(ziptest::ReadFile(PANELSET_DOS_ZIP), error);
    ASSERT_EQ(error, "") << PANELSET_DOS_ZIP;
    const ziptest::Entry* program = nullptr;
    for (const ziptest::Entry& entry : archive.Entries)
        if (entry.Central.Name == "PANELSET.COM") program = &entry;
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->Central.Method, 0);
    ASSERT_EQ(program->Central.Crc, ziptest::Crc32(program->Data));
    session.Put("RELEASE\\PANELSET.COM", program->Data);
    SampleHost();
    session.Before("CD \\WC");
    session.Command("C:\\RELEASE\\PANELSET.COM /N=2 /B=14400 /U=From The Zip /O=3 /S=3 /Q");
    Run();

    EXPECT_EQ(session.ExitCode(), 0);
    const fx::DecodedNode node = fx::DecodeNode(session.Get("WC\\NODEINFO.DAT"), 2);
    EXPECT_EQ(node.User, "FROM THE ZIP");
    EXPECT_EQ(node.Baud, 14400);
    EXPECT_EQ(node.Operation, 3);
    EXPECT_EQ(node.Status, 3);
    ExpectOnlyNodeChanged(2);
}

// What a DOS user unpacks from the archive alone, CR LF batch files and
// all: its LOGON.BAT and LOGOFF.BAT find its PANELSET.COM along PATH.
TEST_F(DosboxTest, TheReleaseArchivesBatchPairRuns) {
    std::string error;
    const ziptest::Archive archive = ziptest::ReadArchive(ziptest::ReadFile(PANELSET_DOS_ZIP), error);
    ASSERT_EQ(error, "") << PANELSET_DOS_ZIP;
    int unpacked = 0;
    for (const ziptest::Entry& entry : archive.Entries) {
        ASSERT_EQ(entry.Central.Method, 0);
        session.Put("RELEASE\\" + entry.Central.Name, entry.Data);
        unpacked += entry.Central.Name == "LOGON.BAT" || entry.Central.Name == "LOGOFF.BAT";
    }
    ASSERT_EQ(unpacked, 2);
    SampleHost();
    session.Before("CD \\WC");
    session.Before("PATH C:\\RELEASE");
    session.Before("CALL LOGON.BAT 2 14400 NIGHT OWL LAKE TOWN");
    session.Command("CALL LOGOFF.BAT 1");
    Run();

    const fx::Bytes after = session.Get("WC\\NODEINFO.DAT");
    const fx::DecodedNode two = fx::DecodeNode(after, 2), one = fx::DecodeNode(after, 1);
    EXPECT_EQ(two.User, "NIGHT OWL");
    EXPECT_EQ(two.From, "LAKE TOWN");
    EXPECT_EQ(two.Operation, 3);
    EXPECT_EQ(one.User, "");
    EXPECT_EQ(one.From, "");
    EXPECT_EQ(one.Operation, 1);
    EXPECT_TRUE(fx::NodeActive(after, 1));
}

struct UsageCase {
    const char* Tail;
    int ExitCode;
};
// Names the case in test listings (and so in CTest's test names).
void PrintTo(const UsageCase& c, std::ostream* out) {
    std::string name = *c.Tail ? c.Tail + 1 : "empty";
    for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    *out << name;
}

// A row of a name list: the even code's digit in column 11 and its name from
// column 16, the odd code's digit in column 41 and its name from column 46.
std::string ListRow(int left, const std::string& leftName, int right = -1, const std::string& rightName = "") {
    std::string row = std::string(10, ' ') + std::to_string(left) + "  - " + leftName;
    if (right < 0) return row;
    row.resize(40, ' ');
    return row + std::to_string(right) + "  - " + rightName;
}

class UsageScreenTest : public DosboxTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageScreenTest, ShowsTheSyntaxInItsOwnColours) {
    SampleHost();
    session.Before("CD \\WC");
    session.Command(std::string("C:\\PANELSET.COM") + GetParam().Tail);
    Run();

    EXPECT_EQ(session.ExitCode(), GetParam().ExitCode);
    EXPECT_EQ(session.Get("WC\\NODEINFO.DAT"), nodeInfoBefore);
    auto starts = [&](int row, const std::string& text) {
        EXPECT_EQ(Row(row).substr(0, text.size()), text) << "row " << row << "\n" << screen.Picture();
        EXPECT_EQ(Row(row).find_first_not_of(' ', text.size()), std::string::npos) << "row " << row;
    };
    starts(3, " PANELSET Calling Syntax: ");
    starts(5, "  PANELSET /N=1 /B=14400 /U=username /F=from field /O=1 /S=3 /Q");
    starts(7, "/N=  ... node number (0-250)");
    starts(10, "/F=  ... displayed in From field.  Maximum = 22 characters.");
    starts(11, "/O=  ... (0-6), specified node Operation:");
    starts(12, ListRow(0, "Node is Down", 1, "Waiting for Calls"));
    starts(15, ListRow(6, "Receiving a Fax"));
    starts(16, "/S=  ... (0-6), specified user Status field:");
    starts(18, ListRow(2, "Entering a Message", 3, "In a Door"));
    starts(20, ListRow(6, "In Door Chat"));
    starts(22, "/Q   ... Quiet Mode -- NO SCREEN OUTPUT from PANELSET.");
    starts(24, "  All fields except NODE NUMBER are OPTIONAL, and may be used in combination.");

    // Title black on grey, the two name lists grey, the rest bright white.
    for (int column = 1; column <= 26; ++column) EXPECT_EQ(screen.Attribute(3, column), 0x70) << column;
    for (int row = 5; row <= 24; ++row) {
        const bool list = (row >= 12 && row <= 15) || (row >= 17 && row <= 20);
        for (int column = 1; column <= 80; ++column) {
            if (screen.Characters[row - 1][column - 1] == ' ') continue;
            EXPECT_EQ(screen.Attribute(row, column), list ? 0x07 : 0x0F) << "row " << row << " column " << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tails, UsageScreenTest,
                         ::testing::Values(UsageCase{"", 0}, UsageCase{" /Q", 2}, UsageCase{" /N=251", 2},
                                           // no digit is no node number, never node 0
                                           UsageCase{" /N= /D /Q", 2}, UsageCase{" /?", 0},
                                           // nor is a value with no digit a code or baud of 0
                                           UsageCase{" /N=1 /O=ABC /Q", 2}, UsageCase{" /N=1 /B=X /Q", 2}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(DosboxTest, ResponseFileLineKeepsItsCase) {
    SampleHost();
    // The chosen line fills a whole text (255 bytes before its CR LF, the
    // blanks after the baud are trimmed); a far longer line without the node
    // switch is read through and skipped.
    const std::string chosen = "/n=2 /u=Blue Jay /b=19200" + std::string(230, ' ');
    session.PutText("WC\\RESP.TXT", "/N=1 /U=Red Fox\r\nREM " + std::string(2000, 'r') + "\r\n" + chosen +
                                        "\r\nno node here /U=Nobody" + std::string(600, 'n') + "\r\n");
    session.Before("CD \\WC");
    session.Command("C:\\PANELSET.COM @RESP.TXT");
    Run();

    EXPECT_EQ(session.ExitCode(), 0);
    const fx::DecodedNode node = fx::DecodeNode(session.Get("WC\\NODEINFO.DAT"), 2);
    EXPECT_EQ(node.User, "Blue Jay");
    EXPECT_EQ(node.Baud, 19200);
    ExpectOnlyNodeChanged(2);
    EXPECT_EQ(Row(14).substr(44, 14), "User: Blue Jay") << screen.Picture();
}

TEST_F(DosboxTest, FindsTheHostAlongPath) {
    SampleHost();
    session.Put("DOS\\KEEP.TXT", {});
    session.Before("CD \\");
    session.Before("SET PATH=C:\\DOS;C:\\WC");
    session.Command("C:\\PANELSET.COM /N=1 /O=1 /Q");
    Run();

    EXPECT_EQ(session.ExitCode(), 0);
    EXPECT_EQ(fx::DecodeNode(session.Get("WC\\NODEINFO.DAT"), 1).Operation, 1);
    EXPECT_FALSE(session.Exists("PANELSET.ERR"));
}

// Splits an error log into its lines; every line must end in CR LF.
std::vector<std::string> LogLines(const fx::Bytes& log) {
    std::vector<std::string> lines;
    std::string text(log.begin(), log.end());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back("<no CR LF>" + text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// "Error occurred at: hh:mm:ss on mm-dd-yyyy" with today's date (DOSBox
// takes its clock from the host).
void ExpectTimeLine(const std::string& line) {
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(line, parts,
                                 std::regex(R"(Error occurred at: (\d\d):(\d\d):(\d\d) on (\d\d)-(\d\d)-(\d{4}))")))
        << line;
    EXPECT_LT(std::stoi(parts[1]), 24);
    EXPECT_LT(std::stoi(parts[2]), 60);
    EXPECT_LT(std::stoi(parts[3]), 60);
    std::time_t now = std::time(nullptr);
    bool today = false;
    for (std::time_t when : {now, now - 86400}) {
        std::tm local{};
        localtime_r(&when, &local);
        char date[16];
        std::strftime(date, sizeof date, "%m-%d-%Y", &local);
        today = today || line.substr(line.size() - 10) == date;
    }
    EXPECT_TRUE(today) << line;
}

TEST_F(DosboxTest, VersionThreeHostIsRefusedAfterItsHeading) {
    fx::MakewildPlan makewild;
    makewild.Layout = 3;
    makewild.VersionText = "3.10";
    SampleHost(makewild);
    session.Before("CD \\WC");
    session.PressKeyFirst();
    session.Command("C:\\PANELSET.COM /N=1 /B=2400");
    Run();

    EXPECT_EQ(session.ExitCode(), 1);
    EXPECT_EQ(session.Get("WC\\NODEINFO.DAT"), nodeInfoBefore);
    // Rows 6 and 20 to 23 of the run, one row higher after the closing scroll.
    EXPECT_EQ(Row(5), std::string(BoxRow().Centred(Heading))) << screen.Picture();
    EXPECT_EQ(Row(19), std::string(BoxRow().Centred("PANELSET is compatible with Wildcat! version 4.x ONLY!")));
    EXPECT_EQ(Row(21), std::string(BoxRow().Centred(">>PLEASE WRITE DOWN THE ERROR INFORMATION<<")));
    EXPECT_EQ(Row(22), std::string(BoxRow().Centred(" Program will terminate in 5 seconds - or strike any key ")));
    // The key press ended the 5-second pause at its first tick.
    EXPECT_LT(session.Seconds(), 4.5);

    const std::vector<std::string> lines = LogLines(session.Get("WC\\PANELSET.ERR"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "-----------------------");
    ExpectTimeLine(lines[2]);
    EXPECT_EQ(lines[3], "PANELSET is compatible with Wildcat! version 4.x ONLY!");
    EXPECT_EQ(lines[4], "-----------------------");
}

TEST_F(DosboxTest, MissingConfigurationIsReportedAndLogged) {
    session.Put("WC\\NODEINFO.DAT", fx::BuildNodeInfo(TestNodes()));
    session.Before("CD \\WC");
    session.Before("SET PATH=C:\\DOS");
    session.PressKeyFirst();
    session.Command("C:\\PANELSET.COM /N=1");
    Run();

    EXPECT_EQ(session.ExitCode(), 1);
    EXPECT_EQ(Row(19), std::string(BoxRow().Centred("Unable to locate MAKEWILD.DAT in the DOS path.")))
        << screen.Picture();
    const std::vector<std::string> lines = LogLines(session.Get("WC\\PANELSET.ERR"));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[lines.size() - 2], "Unable to locate MAKEWILD.DAT in the DOS path.");
}

TEST_F(DosboxTest, MissingNodeFileEndsWithTheDosErrorAndItsLogEntry) {
    SampleHost();
    std::filesystem::remove(session.HostPath("WC\\NODEINFO.DAT"));
    session.PutText("WC\\PANELSET.ERR", "earlier entry\r\n");
    session.Before("CD \\WC");
    session.PressKeyFirst();
    session.Command("C:\\PANELSET.COM /N=1 /B=2400");
    Run(120);

    EXPECT_EQ(session.ExitCode(), 1);
    EXPECT_FALSE(session.Exists("WC\\NODEINFO.DAT"));  // never created
    EXPECT_EQ(Row(21), std::string(BoxRow().Centred("ECode error: 258, Element: 0"))) << screen.Picture();

    // Appended after what was there, each line ended by CR LF.
    const fx::Bytes log = session.Get("WC\\PANELSET.ERR");
    const std::vector<std::string> lines = LogLines(log);
    ASSERT_EQ(lines.size(), 6u) << std::string(log.begin(), log.end());
    EXPECT_EQ(lines[0], "earlier entry");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "-----------------------");
    ExpectTimeLine(lines[3]);
    EXPECT_EQ(lines[4], " ++ ECode:  258");
    EXPECT_EQ(lines[5], "-----------------------");
    EXPECT_EQ(log.back(), '\n');
}

// An entry cut short (a reset in the middle of its write) leaves a line
// without its end: the next entry begins on a line of its own.
TEST_F(DosboxTest, AnEntryAfterALineCutShortBeginsOnANewLine) {
    SampleHost();
    std::filesystem::remove(session.HostPath("WC\\NODEINFO.DAT"));
    session.PutText("WC\\PANELSET.ERR", "\r\n-----------------------\r\nError occ");
    session.Before("CD \\WC");
    session.PressKeyFirst();
    session.Command("C:\\PANELSET.COM /N=1 /Q");
    Run(120);

    EXPECT_EQ(session.ExitCode(), 1);
    const fx::Bytes log = session.Get("WC\\PANELSET.ERR");
    const std::vector<std::string> lines = LogLines(log);
    ASSERT_EQ(lines.size(), 8u) << std::string(log.begin(), log.end());
    EXPECT_EQ(lines[2], "Error occ");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "-----------------------");
    ExpectTimeLine(lines[5]);
}

// The 3-second pause after the message: a waiting key ends it at its first
// tick; without one it runs its length, timed by the DOS clock.
class NotInitialisedTest : public DosboxTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NotInitialisedTest, NodeWithoutRecordMustFirstBeInitialised) {
    const bool keyWaiting = GetParam();
    SampleHost();
    session.Before("CD \\WC");
    if (keyWaiting) session.PressKeyFirst();
    session.Command("C:\\PANELSET.COM /N=9 /B=2400");
    Run();

    EXPECT_EQ(session.ExitCode(), 3);
    EXPECT_EQ(session.Get("WC\\NODEINFO.DAT"), nodeInfoBefore);
    EXPECT_FALSE(session.Exists("WC\\PANELSET.ERR"));
    EXPECT_EQ(Row(11), std::string(BoxRow().Centred("Node 9 must be initialized by WILDCAT before using PANELSET")))
        << screen.Picture();
    EXPECT_EQ(screen.Attribute(11, 20), MessageColour);
    if (keyWaiting) {
        EXPECT_LT(session.Seconds(), 3.0);
    } else {
        EXPECT_GE(session.Seconds(), 3.0);
        EXPECT_LT(session.Seconds(), 8.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Pause, NotInitialisedTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "key_waiting" : "no_key"); });

// The open modes that reach DOS, seen by a hook on int 21h: deny-none
// sharing from DOS 3 on, no sharing bits at all under DOS 2, which would
// refuse them.
struct OpenModeCase {
    const char* Name;
    const char* Version;  // for VER SET, empty for DOSBox's own DOS 5
    const char* Tail;
    std::vector<std::string> Opens;
};

void PrintTo(const OpenModeCase& c, std::ostream* out) { *out << c.Name; }

class OpenModeTest : public DosboxTest, public ::testing::WithParamInterface<OpenModeCase> {};

TEST_P(OpenModeTest, SharingFollowsTheDosVersion) {
    SampleHost();
    session.PutText("WC\\RESP.TXT", "/N=1 /B=1200 /Q\r\n");
    session.Before("CD \\WC");
    if (*GetParam().Version) session.Before(std::string("VER SET ") + GetParam().Version);
    session.Command(std::string("C:\\OPENSPY.COM C:\\PANELSET.COM ") + GetParam().Tail);
    Run();

    EXPECT_EQ(session.ExitCode(), 0);
    EXPECT_EQ(fx::DecodeNode(session.Get("WC\\NODEINFO.DAT"), 1).Baud, 1200);
    std::vector<std::string> opens;
    const fx::Bytes spied = session.Get("OPENS.TXT");
    std::stringstream text(std::string(spied.begin(), spied.end()));
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        opens.push_back(line);
    }
    EXPECT_EQ(opens, GetParam().Opens);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, OpenModeTest,
    ::testing::Values(
        OpenModeCase{"dos5", "", "/N=1 /B=1200 /Q", {"64 C:\\WC\\MAKEWILD.DAT", "66 C:\\WC\\NODEINFO.DAT"}},
        OpenModeCase{"dos2", "2 11", "/N=1 /B=1200 /Q", {"0 C:\\WC\\MAKEWILD.DAT", "2 C:\\WC\\NODEINFO.DAT"}},
        OpenModeCase{"dos2_response_file",
                     "2 11",
                     "@RESP.TXT",
                     {"0 RESP.TXT", "0 C:\\WC\\MAKEWILD.DAT", "2 C:\\WC\\NODEINFO.DAT"}}),
    [](const auto& info) { return std::to_string(info.index); });

// The order of an update's writes, by what the first one alone leaves: a
// disk that takes one write and refuses the rest (the run ends with exit 1).
// A node put on the display gets its texts first and its map bit last, so
// it stays off the display; a node taken off loses its bit first.
struct CutUpdateCase {
    const char* Name;
    const char* Tail;
    int Node;
    bool ActiveAfter;
    const char* UserAfter;
};
void PrintTo(const CutUpdateCase& c, std::ostream* out) { *out << c.Name; }

class CutUpdateTest : public DosboxTest, public ::testing::WithParamInterface<CutUpdateCase> {};

TEST_P(CutUpdateTest, OneWriteLeavesNothingUntrueOnTheDisplay) {
    const CutUpdateCase& c = GetParam();
    SampleHost();
    session.Before("CD \\WC");
    session.PressKeyFirst();
    session.Command(std::string("C:\\OPENSPY.COM /CUTWRITES C:\\PANELSET.COM ") + c.Tail);
    Run(120);

    EXPECT_EQ(session.ExitCode(), 1);
    const fx::Bytes after = session.Get("WC\\NODEINFO.DAT");
    EXPECT_EQ(fx::NodeActive(after, c.Node), c.ActiveAfter);
    EXPECT_EQ(fx::DecodeNode(after, c.Node).User, c.UserAfter);
    const fx::Bytes spied = session.Get("OPENS.TXT");
    EXPECT_NE(std::string(spied.begin(), spied.end()).find("refused-writes="), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Orders, CutUpdateTest,
                         ::testing::Values(CutUpdateCase{"put_on", "/N=3 /U=New /O=3 /Q", 3, false, "NEW"},
                                           CutUpdateCase{"taken_off", "/N=1 /D /Q", 1, false, "Red Fox"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The calls that make PANELSET.ERR where there is none, as a hook on int
// 21h sees them: the open that finds no log, then, from DOS 3 on, a create
// that refuses a file another run made meanwhile (create new); DOS 2 has
// only the create that empties one.  Either way the entry is written.
struct LogCreateCase {
    const char* Name;
    const char* Version;  // for VER SET, empty for DOSBox's own DOS 5
    std::vector<std::string> LogCalls;
};
void PrintTo(const LogCreateCase& c, std::ostream* out) { *out << c.Name; }

class LogCreateTest : public DosboxTest, public ::testing::WithParamInterface<LogCreateCase> {};

TEST_P(LogCreateTest, ANewLogIsCreatedOnlyWhereThereIsNone) {
    session.Put("WC\\NODEINFO.DAT", fx::BuildNodeInfo(TestNodes()));
    session.Before("CD \\WC");
    session.Before("SET PATH=C:\\DOS");
    if (*GetParam().Version) session.Before(std::string("VER SET ") + GetParam().Version);
    session.PressKeyFirst();
    session.Command("C:\\OPENSPY.COM C:\\PANELSET.COM /N=1");
    Run();

    EXPECT_EQ(session.ExitCode(), 1);
    std::vector<std::string> logCalls;
    const fx::Bytes spied = session.Get("OPENS.TXT");
    std::stringstream text(std::string(spied.begin(), spied.end()));
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find("PANELSET.ERR") != std::string::npos) logCalls.push_back(line);
    }
    EXPECT_EQ(logCalls, GetParam().LogCalls);
    const std::vector<std::string> lines = LogLines(session.Get("WC\\PANELSET.ERR"));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");  // the whole log is this one entry
    EXPECT_EQ(lines[lines.size() - 2], "Unable to locate MAKEWILD.DAT in the DOS path.");
}

INSTANTIATE_TEST_SUITE_P(Versions, LogCreateTest,
                         ::testing::Values(LogCreateCase{"dos5", "", {"66 PANELSET.ERR", "create-new PANELSET.ERR"}},
                                           LogCreateCase{"dos2", "2 11", {"2 PANELSET.ERR", "create PANELSET.ERR"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A drive that is not ready while NODEINFO.DAT is opened: DOS raises the
// critical error, PANELSET's own handler answers it without a prompt, every
// one of the 101 attempts fails, and the run ends with the DOS error "failed
// by the critical-error handler" (83).  DOS 2 cannot be told to fail a call,
// yet it must end the same way, and lose no handle to the retries.
struct NotReadyCase {
    const char* Name;
    const char* Version;
    const char* Answer;  // what PANELSET's handler tells DOS
};
void PrintTo(const NotReadyCase& c, std::ostream* out) { *out << c.Name; }

class NotReadyTest : public DosboxTest, public ::testing::WithParamInterface<NotReadyCase> {};

TEST_P(NotReadyTest, DriveNotReadyFailsTheOpenWithoutAPrompt) {
    SampleHost();
    session.Before("CD \\WC");
    if (*GetParam().Version) session.Before(std::string("VER SET ") + GetParam().Version);
    session.Command("C:\\OPENSPY.COM /NOTREADY C:\\PANELSET.COM /N=1 /B=2400 /Q");
    Run();

    EXPECT_EQ(session.ExitCode(), 1);
    EXPECT_EQ(session.Get("WC\\NODEINFO.DAT"), nodeInfoBefore);
    EXPECT_EQ(Row(21), std::string(BoxRow::Bare().Centred("ECode error: 339, Element: 0"))) << screen.Picture();

    const fx::Bytes spied = session.Get("OPENS.TXT");
    const std::string opens(spied.begin(), spied.end());
    const std::string answered = std::string("C:\\WC\\NODEINFO.DAT critical=") + GetParam().Answer + " by=ours";
    EXPECT_NE(opens.find(answered), std::string::npos) << opens;
    EXPECT_EQ(opens.find("by=other"), std::string::npos) << opens;
    EXPECT_NE(opens.find("faults=101\r\n"), std::string::npos) << opens;

    // The log could still be opened: no handle was lost on the way.
    const std::vector<std::string> lines = LogLines(session.Get("WC\\PANELSET.ERR"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], " ++ ECode:  339");
}

INSTANTIATE_TEST_SUITE_P(Versions, NotReadyTest,
                         ::testing::Values(NotReadyCase{"dos5", "", "3"}, NotReadyCase{"dos2", "2 11", "0"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Ctrl-C under BREAK ON reaches a program through int 23h at its next DOS
// call; the default answer ends it there, half done and with exit code 0.
// PANELSET goes on: the record is written and the exit code tells the truth.
TEST_F(DosboxTest, CtrlCDuringTheWriteDoesNotCutTheUpdateShort) {
    SampleHost();
    session.Before("CD \\WC");
    session.Command("C:\\OPENSPY.COM /BREAK C:\\PANELSET.COM /N=2 /U=Still Here /Q");
    Run(20);  // a run that int 23h ends leaves DOSBox hanging: no need to wait a minute

    const fx::Bytes spied = session.Get("OPENS.TXT");
    const std::string opens(spied.begin(), spied.end());
    EXPECT_NE(opens.find("break=returned"), std::string::npos) << opens;
    EXPECT_EQ(session.ExitCode(), 0);
    EXPECT_EQ(fx::DecodeNode(session.Get("WC\\NODEINFO.DAT"), 2).User, "STILL HERE");
    ExpectOnlyNodeChanged(2);
}

// DOSBox gives DOS programs no SHARE and writes the host's files with
// plain file calls: a record lock that a Linux program holds on all of
// NODEINFO.DAT, one that other Linux programs do see, does not stop
// PANELSET.COM, which updates the record and reports success.
TEST_F(DosboxTest, LinuxRecordLockDoesNotStopTheUpdate) {
    SampleHost();
    const std::string path = session.HostPath("WC\\NODEINFO.DAT");
    const int holder = open(path.c_str(), O_RDWR);
    ASSERT_GE(holder, 0) << path;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &whole), 0) << "the test's own lock";
    const int other = open(path.c_str(), O_RDWR);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = static_cast<off_t>(fx::NodeRecordOffset(2));
    probe.l_len = fx::nodeinfo::RecordSize;
    ASSERT_EQ(fcntl(other, F_OFD_GETLK, &probe), 0);
    EXPECT_EQ(probe.l_type, F_WRLCK) << "another Linux program sees the lock on node 2's record";
    close(other);

    session.Before("CD \\WC");
    session.Command("C:\\PANELSET.COM /N=2 /B=19200 /U=Past The Lock /O=3 /S=3 /Q");
    Run();
    close(holder);

    EXPECT_EQ(session.ExitCode(), 0);
    const fx::DecodedNode node = fx::DecodeNode(session.Get("WC\\NODEINFO.DAT"), 2);
    EXPECT_EQ(node.User, "PAST THE LOCK");
    EXPECT_EQ(node.Baud, 19200);
    EXPECT_EQ(node.Operation, 3);
    ExpectOnlyNodeChanged(2);
}

// The platform layer itself, driven entry by entry by PROBE.COM.
struct ProbeCase {
    const char* Name;
    const char* Machine;
    const char* Version;
    std::map<std::string, std::string> Differences;  // from the DOS 5 answers
};

void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.Name; }

class PlatformProbeTest : public DosboxTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(PlatformProbeTest, AnswersAsDosDoes) {
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) session.PutText(std::string("PROBE\\") + name, "x");
    session.Put("PROBE\\OTHER.TXT", {});
    session.Before("CD \\PROBE");
    session.Before("SET PATH=C:\\DOS;C:\\WC");
    if (*GetParam().Version) session.Before(std::string("VER SET ") + GetParam().Version);
    session.Machine(GetParam().Machine);
    session.Command("C:\\PROBE.COM  /n=1 Tail");
    Run();

    std::map<std::string, std::string> expected = {
        {"version.major", "5"},
        {"version.minor", "0"},
        {"tail", "  /n=1 Tail"},
        {"tail.length.capacity3", "11"},
        {"tail.copied.capacity3", "  /-"},
        {"create", "0"},
        {"write", "0"},
        {"write.done", "11"},
        {"seek.end", "0"},
        {"seek.end.position", "11"},
        {"read", "0"},
        {"read.done", "5"},
        {"read.text", "WORLD"},
        {"read.at.end", "0"},
        {"read.at.end.done", "0"},
        {"lock", "1"},  // no SHARE: DOS reports an invalid function
        {"close", "0"},
        {"close.again", "6"},
        {"open.readwrite.denynone", "0"},
        {"open.missing", "2"},
        {"open.no.directory", "3"},
        {"open.missing.handle", "0"},
        {"drive", "2"},
        {"cwd.result", "0"},
        {"cwd", "PROBE"},
        {"findfirst", "0"},
        {"findfirst.name", "A.DAT"},
        {"find.count", "3"},
        {"findnext.end", "18"},
        {"findfirst.none", "18"},
        {"env.path", "C:\\DOS;C:\\WC"},
        {"env.past.end", "0"},
        {"trap.vector.ours", "1"},
        {"trap.pending.initial", "0"},
        {"trap.answer", "3"},
        {"trap.pending", "2"},
        {"trap.registers.kept", "1"},
        {"trap.pending.second", "12"},
        {"trap.pending.reinstalled", "0"},
        {"trap.vector.restored", "1"},
        {"trap.vector.restored.twice", "1"},
        {"key.none", "0"},
        {"key.ordinary", "1"},
        {"key.ordinary.removed", "0"},
        {"key.extended", "1"},
        {"key.extended.removed", "0"},
        {"pause.watched", "1"},
        {"time.valid", "1"},
        {"date.valid", "1"},
        {"clock.advances", "1"},
        {"video.rows", "25"},
        {"video.flags", "128"},
        {"cell.first", std::to_string(0x1E41)},
        {"cell.last", std::to_string(0x705A)},
        {"cell.offscreen.ignored", "1"},
        {"scroll.row10", std::to_string(0x0732)},
        {"scroll.row11", std::to_string(0x0733)},
        {"scroll.row12", std::to_string(0x1F20)},
        {"scroll.row13.kept", std::to_string(0x0734)},
        {"cursor.row", "7"},
        {"cursor.column", "33"},
        {"memmove.up", "ABABCDEFIJ"},
        {"memmove.down", "ABCDEFEFIJ"},
        {"memset.memcpy", "***xyzEFIJ"},
        {"memcmp.less", "0"},
        {"memcmp.equal", "0"},
        {"memchr.found", "5"},
        {"memchr.missing", "1"},
        {"strlen", "8"},
        {"end", "1"},
    };
    for (const auto& [name, value] : GetParam().Differences) expected[name] = value;

    EXPECT_EQ(session.ExitCode(), 7);
    std::map<std::string, std::string> answers;
    const fx::Bytes probe = session.Get("PROBE\\PROBE.TXT");
    std::stringstream text(std::string(probe.begin(), probe.end()));
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) answers[line.substr(0, equals)] = line.substr(equals + 1);
    }
    for (const auto& [name, value] : expected) EXPECT_EQ(answers[name], value) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Versions, PlatformProbeTest,
    ::testing::Values(
        ProbeCase{"dos5", "svga_s3", "", {}},
        // DOS 2 has no lock function and cannot fail a call from the
        // critical-error handler: the error is ignored there, and the
        // recorded number fails the call instead.
        ProbeCase{"dos2", "svga_s3", "2 11", {{"version.major", "2"}, {"version.minor", "11"}, {"trap.answer", "0"}}},
        // Without an EGA or VGA BIOS the rows cannot be told; a Hercules
        // card is found by its retrace bit and its memory.
        ProbeCase{"ega", "ega", "", {}}, ProbeCase{"cga", "cga", "", {{"video.rows", "0"}}},
        ProbeCase{"hercules", "hercules", "", {{"video.rows", "0"}, {"video.flags", "64"}}}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace

namespace {

// The node list from DOS: code page 437 with CR LF through handle 1, so
// that the batch file's redirection catches it.
class DosboxListTest : public DosboxTest {
protected:
    void ListHost() {
        fx::MakewildPlan makewild;
        makewild.HeadingText = Heading;
        makewild.NodeInfoDir = "C:\\WC\\";
        session.Put("WC\\MAKEWILD.DAT", fx::BuildMakewild(makewild));
        fx::NodeInfoPlan nodes = TestNodes();
        nodes.Nodes[0] = {false,
                          0,
                          0,
                          "Jos\x82",
                          -1,
                          "Caf\x82\x07"
                          "Bar",
                          -1,
                          0};
        nodes.Nodes[3] = {true, 3, 5, "ABCDEFGHIJKLMNOPQRSTUVWXY", -1, "0123456789012345678901234", -1, 57600};
        nodeInfoBefore = fx::BuildNodeInfo(nodes);
        session.Put("WC\\NODEINFO.DAT", nodeInfoBefore);
    }

    static std::vector<std::string> Lines() {
        return panelset::support::NodeListingLines(
            Heading, {
                         "   0 LOCAL Jos\x82                      Caf\x82?Bar               Node is Down",
                         "*  1  9600 Red Fox                   Lake Town              In a Door",
                         "*  2  2400 Old Name                  Old Place              Waiting for Calls",
                         "*  3 57600 ABCDEFGHIJKLMNOPQRSTUVWXY 0123456789012345678901 In Personal Chat",
                     });
    }
};

struct ListVersionCase {
    const char* Name;
    const char* Version;  // for VER SET, "" for DOSBox's own DOS 5
    const char* Open;     // the open of NODEINFO.DAT as OPENSPY records it
};

void PrintTo(const ListVersionCase& c, std::ostream* out) { *out << c.Name; }

class DosboxListVersionTest : public DosboxListTest, public ::testing::WithParamInterface<ListVersionCase> {};

// Read-only, deny-none under DOS 5 (DOSBox refuses the record locks, so the
// records are read without them); under DOS 2 without sharing or locks.
TEST_P(DosboxListVersionTest, RedirectedListIsCodePage437WithCrLfAndTheFileStaysAsItWas) {
    ListHost();
    session.Before("CD \\WC");
    if (*GetParam().Version) session.Before(std::string("VER SET ") + GetParam().Version);
    session.Command("C:\\OPENSPY.COM C:\\PANELSET.COM /L > C:\\WHO.TXT");
    Run();

    EXPECT_EQ(session.ExitCode(), 0);
    std::string expected;
    for (const std::string& line : Lines()) expected += line + "\r\n";
    const fx::Bytes who = session.Get("WHO.TXT");
    EXPECT_EQ(std::string(who.begin(), who.end()), expected);
    EXPECT_EQ(session.Get("WC\\NODEINFO.DAT"), nodeInfoBefore);
    EXPECT_FALSE(session.Exists("WC\\PANELSET.ERR"));
    const fx::Bytes spied = session.Get("OPENS.TXT");
    EXPECT_NE(std::string(spied.begin(), spied.end()).find(std::string(GetParam().Open) + "\r\n"), std::string::npos)
        << std::string(spied.begin(), spied.end());
    // Nothing was drawn: the list is the output.
    EXPECT_EQ(Row(1).find_first_of(Cp437("╔═║")), std::string::npos) << screen.Picture();
}

INSTANTIATE_TEST_SUITE_P(Versions, DosboxListVersionTest,
                         ::testing::Values(ListVersionCase{"dos5", "", "64 C:\\WC\\NODEINFO.DAT"},
                                           ListVersionCase{"dos2", "2 11", "0 C:\\WC\\NODEINFO.DAT"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A small file system of its own mounted on a folder of drive C:, filled
// to the last byte; let go when the test ends.  Only root may mount it.
class FullFolder {
public:
    explicit FullFolder(const std::string& path) : path_(path) {
        std::filesystem::create_directories(path_);
        if (getuid() != 0) {
            problem_ = "mounting a small file system needs root";
            return;
        }
        if (Mount({"-t", "tmpfs", "-o", "size=64k", "tmpfs", path_}) != 0) {
            problem_ = "mount -t tmpfs refused here";
            return;
        }
        mounted_ = true;
        std::ofstream filler(path_ + "/FILLER", std::ios::binary);
        const std::string block(1024, 'F');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    ~FullFolder() {
        if (mounted_) Mount({path_}, "umount");
    }
    const std::string& Problem() const { return problem_; }

private:
    static int Mount(const std::vector<std::string>& args, const std::string& program = "mount") {
        panelset::support::ProcessSpec childSpec;
        childSpec.Argv = {panelset::support::FindTool(program)};
        childSpec.Argv.insert(childSpec.Argv.end(), args.begin(), args.end());
        childSpec.StderrToStdout = true;
        return panelset::support::RunProcess(childSpec).ExitCode;
    }
    std::string path_, problem_;
    bool mounted_ = false;
};

// The list redirected to a file on a full drive: DOS takes a part of it,
// and the run ends with exit code 1 and its failure (disk full, logged),
// never with 0 over a file that lost its end.  A list of every node is
// longer than any buffer in between.
TEST_F(DosboxListTest, RedirectedListToAFullDriveEndsWithItsFailure) {
    const FullFolder full(session.HostPath("FULL"));
    if (!full.Problem().empty()) GTEST_SKIP() << full.Problem();
    fx::MakewildPlan makewild;
    makewild.NodeInfoDir = "C:\\WC\\";
    session.Put("WC\\MAKEWILD.DAT", fx::BuildMakewild(makewild));
    fx::NodeInfoPlan nodes;
    nodes.Nodes.resize(251);
    session.Put("WC\\NODEINFO.DAT", fx::BuildNodeInfo(nodes));
    session.Before("CD \\WC");
    session.Command("C:\\PANELSET.COM /L > C:\\FULL\\WHO.TXT");
    Run();

    EXPECT_EQ(session.ExitCode(), 1);
    const fx::Bytes log = session.Get("WC\\PANELSET.ERR");
    EXPECT_NE(std::string(log.begin(), log.end()).find(" ++ ECode:  295\r\n"), std::string::npos)
        << std::string(log.begin(), log.end());
}

TEST_F(DosboxListTest, ListOnTheScreenIsPrintedByDosAndNothingElseIsDrawn) {
    ListHost();
    session.Before("CD \\WC");
    session.Command("C:\\PANELSET.COM /L");
    Run();

    EXPECT_EQ(session.ExitCode(), 0);
    const std::vector<std::string> lines = Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string row = lines[i] + std::string(80 - lines[i].size(), ' ');
        EXPECT_EQ(Row(static_cast<int>(i) + 1), row) << screen.Picture();
    }
    // DOS's cursor stands after the last line, where the prompt goes on.
    EXPECT_EQ(screen.CursorRow, static_cast<int>(lines.size()) + 1) << screen.Picture();
    EXPECT_EQ(session.Get("WC\\NODEINFO.DAT"), nodeInfoBefore);
}

}  // namespace

namespace {

namespace json = panelset::jsontest;

// The node list as JSON from DOS, redirected to a file: the Linux
// program's document for the same NODEINFO.DAT, byte for byte but for the
// CR LF line ends, and one that Python and jq read.
class DosboxJsonTest : public DosboxTest {
protected:
    void JsonHost() {
        fx::MakewildPlan makewild;
        makewild.HeadingText = Heading;
        makewild.NodeInfoDir = "C:\\WC\\";
        session.Put("WC\\MAKEWILD.DAT", fx::BuildMakewild(makewild));
        session.Put("WC\\NODEINFO.DAT", fx::BuildNodeInfo(json::SampleNodes()));
        session.Before("CD \\WC");
    }
    std::string Written(const std::string& dosPath) const {
        const fx::Bytes bytes = session.Get(dosPath);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(DosboxJsonTest, RedirectedDocumentIsTheLinuxOneAndParses) {
    JsonHost();
    session.Command("C:\\PANELSET.COM /L /J > C:\\WHO.JSN");
    Run();
    EXPECT_EQ(session.ExitCode(), 0);
    const std::string document = Written("WHO.JSN");
    EXPECT_EQ(json::WithLfLineEnds(document).size() + std::count(document.begin(), document.end(), '\n'),
              document.size())
        << "every line ends in CR LF";
    const json::Decoded linux = json::LinuxDocument(PANELSET_LINUX, session.Root(), session.HostPath("WC"));
    ASSERT_EQ(linux.ExitCode, 0) << linux.Output;
    EXPECT_EQ(json::WithLfLineEnds(document), linux.Output);
    if (json::PythonProgram().empty() || json::JqProgram().empty())
        SKIP_OUTSIDE_CI("python3 and jq (Debian packages python3, jq) read the JSON list back");
    const json::Decoded python = json::DecodeWithPython(session.HostPath("WHO.JSN"));
    const json::Decoded jq = json::DecodeWithJq(session.HostPath("WHO.JSN"));
    EXPECT_EQ(python.ExitCode, 0) << python.Output;
    EXPECT_EQ(jq.ExitCode, 0) << jq.Output;
    EXPECT_EQ(python.Output, jq.Output);
    EXPECT_NE(python.Output.find("0|true|0|Jos\u00e9 M\u00fcller \"JM\" \\ \x01\x7f\u00a0|Caf\u00e9\x07"
                                 "Bar|3|Online|3|In a Door\n"),
              std::string::npos)
        << python.Output;
}

// The failure stays on the screen, in video memory: the redirected file
// holds nothing of it, and no beginning of a document either.
TEST_F(DosboxJsonTest, FatalListLeavesTheRedirectedFileEmpty) {
    JsonHost();
    session.Before("DEL C:\\WC\\NODEINFO.DAT");
    session.Command("C:\\PANELSET.COM /L /J > C:\\WHO.JSN");
    Run();
    EXPECT_EQ(session.ExitCode(), 1);
    EXPECT_EQ(Written("WHO.JSN"), "");
    EXPECT_NE(Row(21).find("ECode error: 258, Element: 0"), std::string::npos) << screen.Picture();
}

}  // namespace

namespace {

// The DOS batch pair of doc/examples, called as a BBS calls them, with
// PANELSET.COM along PATH.
class DosboxExamplesTest : public DosboxTest {
protected:
    void ExampleHost() {
        SampleHost();
        session.CopyIn(std::string(PANELSET_SOURCE_DIR) + "/doc/examples/LOGON.BAT", "WC\\LOGON.BAT");
        session.CopyIn(std::string(PANELSET_SOURCE_DIR) + "/doc/examples/LOGOFF.BAT", "WC\\LOGOFF.BAT");
        session.Before("PATH C:\\");
        session.Before("CD \\WC");
    }
    fx::DecodedNode Node(int node) const { return fx::DecodeNode(session.Get("WC\\NODEINFO.DAT"), node); }
    bool Active(int node) const { return fx::NodeActive(session.Get("WC\\NODEINFO.DAT"), node); }
};

TEST_F(DosboxExamplesTest, LogonShowsTheCallerWithAnEmptyFromWhenNoneIsGiven) {
    ExampleHost();
    session.Before("CALL LOGON.BAT 2 14400 NIGHT OWL LAKE TOWN");
    session.Command("CALL LOGON.BAT 3 2400 SOLO");
    Run();
    EXPECT_EQ(session.ExitCode(), 0);
    const fx::DecodedNode two = Node(2), three = Node(3);
    EXPECT_EQ(two.User, "NIGHT OWL");
    EXPECT_EQ(two.From, "LAKE TOWN");
    EXPECT_EQ(two.Baud, 14400);
    EXPECT_EQ(two.Operation, 3);
    EXPECT_EQ(three.User, "SOLO");
    EXPECT_EQ(three.From, "");
    EXPECT_EQ(three.Baud, 2400);
    EXPECT_TRUE(Active(3));
}

// The lines of a batch file that run PANELSET, their line ends dropped.
std::vector<std::string> PanelsetLines(const std::string& batch) {
    std::vector<std::string> runs;
    std::stringstream text(batch);
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("PANELSET ", 0) == 0) runs.push_back(line);
    }
    return runs;
}

// One run, the one the manual's logoff makes.
TEST_F(DosboxExamplesTest, LogoffLeavesTheNodeWaitingWithoutTheCaller) {
    std::ifstream example(PANELSET_SOURCE_DIR "/doc/examples/LOGOFF.BAT");
    const std::string exampleText((std::istreambuf_iterator<char>(example)), std::istreambuf_iterator<char>());
    const std::vector<std::string> runs = PanelsetLines(exampleText);
    EXPECT_EQ(runs.size(), 1u) << exampleText;
    EXPECT_EQ(runs, PanelsetLines(ManualBatch("LOGOFF.BAT")));
    ExampleHost();
    session.Command("CALL LOGOFF.BAT 1");
    Run();
    EXPECT_EQ(session.ExitCode(), 0);
    const fx::DecodedNode one = Node(1);
    EXPECT_EQ(one.User, "");
    EXPECT_EQ(one.From, "");
    EXPECT_EQ(one.Baud, 0);
    EXPECT_EQ(one.Operation, 1);
    EXPECT_EQ(one.Status, 0);
    EXPECT_TRUE(Active(1));
    ExpectOnlyNodeChanged(1);
}

}  // namespace
