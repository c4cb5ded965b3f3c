// Whole runs over the fake machine: the order of the main steps, what each
// path leaves on the screen and in the files, and the exit codes.
#include "state/version.h"
#include "driver/main_sequence.h"
#include "platform/faulty/faulty_platform.h"
#include "tools/bbs_fixtures.h"
#include "unit_support.h"

namespace panelset {
namespace {

using namespace fake;

std::string ToString(const fixtures::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Run builds both data files from Config and Nodes, so a test must change these plans before it
// calls Run. A later change reaches neither file.
class MainSequenceTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        Config = fixtures::MakewildPlan{};
        Config.HeadingText = "Lakeside BBS";
        Nodes = fixtures::NodeInfoPlan{};
        // Four records stand for nodes 0 to 3, so a request for node 5 finds no record.
        Nodes.Nodes.resize(4);
        Nodes.Nodes[1] = fixtures::NodePlan{true, 3, 1, "ANN", -1, "HILL", -1, 2400};
        SetCurrentDirectory("C:\\WC");
    }
    // Writes the files, fills the screen, then runs. The '.' fill tells a cell the run never
    // touched from one it blanked. Passing Platform as it stands lets a fault layer installed
    // beforehand take part in the run.
    int Run(std::string_view tail) {
        PutFile("C:\\WC\\MAKEWILD.DAT", ToString(fixtures::BuildMakewild(Config)));
        NodeInfoBefore = ToString(fixtures::BuildNodeInfo(Nodes));
        PutFile("C:\\WC\\NODEINFO.DAT", NodeInfoBefore);
        FillScreen('.', 0);
        SetCommandTail(tail);
        return RunWithFake(Platform);
    }
    std::string NodeInfo() { return FileBytes("C:\\WC\\NODEINFO.DAT").value_or(""); }
    fixtures::DecodedNode Node(int node) {
        std::string bytes = NodeInfo();
        return fixtures::DecodeNode(fixtures::Bytes(bytes.begin(), bytes.end()), node);
    }
    // The text as ShowCentred leaves it, whatever is around it.
    void ExpectCentred(int row, const std::string& text) {
        // The 59 characters of the "Node 5 must be..." message start at column 40 - 29 = 11 and
        // end at column 69.
        int column = 40 - static_cast<int>(text.size()) / 2;
        EXPECT_EQ(RowText(Shown(row), column, column + text.size() - 1), text) << "row " << row;
    }
    // The run's last line end scrolls a 25-row screen up by one.
    static int Shown(int row) { return row - 1; }
    // Takes the whole width between the box's side columns, so a comparison with CentredInside
    // also checks the padding, which ExpectCentred leaves out.
    std::string ShownCentred(int row) { return RowText(Shown(row), 2, 78); }

    fixtures::MakewildPlan Config;
    fixtures::NodeInfoPlan Nodes;
    std::string NodeInfoBefore;
};

TEST_F(MainSequenceTest, AnUpdateShowsBannerHeadingBothColumnsAndTheConfirmation) {
    EXPECT_EQ(Run("/N=1 /U=Bob"), ExitUpdated);
    EXPECT_EQ(ShownCentred(2),
              CentredInside(" PANELSET, version " PANELSET_VERSION_TEXT ",  for Wildcat 4.x systems "));
    EXPECT_NE(RowText(Shown(3), 2, 78), Repeat(' ', 77));  // the two credit lines
    EXPECT_NE(RowText(Shown(4), 2, 78), Repeat(' ', 77));
    EXPECT_EQ(RowText(Shown(5), 1, 1), "\xCC");
    EXPECT_EQ(ShownCentred(6), CentredInside("Lakeside BBS"));
    EXPECT_EQ(CellAttribute(Shown(6), 40), Attribute(14, 1));
    // Column 45 is where the REVISED record starts. The name given as Bob is shown and stored in
    // capitals.
    EXPECT_EQ(RowText(Shown(15), 45, 53), "User: BOB");
    EXPECT_EQ(ShownCentred(23), CentredInside("NODEINFO.DAT is updated."));
    EXPECT_EQ(CellAttribute(Shown(23), 40), Attribute(14, 1));
    EXPECT_EQ(Node(1).User, "BOB");
    EXPECT_FALSE(FileExists("C:\\WC\\PANELSET.ERR"));
    EXPECT_EQ(OpenFileCount(), 0);
    EXPECT_EQ(fake::CursorRow(), 25);
    EXPECT_EQ(fake::CursorColumn(), 1);
    EXPECT_EQ(Column80Writes(), 0);
    EXPECT_EQ(OffScreenWrites(), 0);
}

TEST_F(MainSequenceTest, QuietModePrintsNothingAndOnlyEndsALineOnTheLastRow) {
    EXPECT_EQ(Run("/N=1 /U=Bob /Q"), ExitUpdated);
    // The closing scroll moves the filled rows 2 to 25 up to rows 1 to 24, so even row 24 must
    // still be all dots.
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowText(row), Repeat('.', 80)) << row;
    EXPECT_EQ(RowText(25), Repeat(' ', 80));
    // Quiet mode holds back the display only; the record is still written.
    EXPECT_NE(NodeInfo(), NodeInfoBefore);
    // Nothing waited and no time was shown or logged: the clock was not read.
    EXPECT_EQ(fake::ClockSamples(), 0);
}

TEST_F(MainSequenceTest, AMissingRecordIsReportedOnRowTwelveAlsoInQuietMode) {
    struct Case {
        const char* Tail;
        const char* Message;
        bool Banner;
    };
    const Case cases[] = {
        {"/N=5", "Node 5 must be initialized by WILDCAT before using PANELSET", true},
        {"/N=5 /Q", "Node 5 must be initialized by WILDCAT before using PANELSET", false},
        {"/N=0 /Q", "Node 0 must be initialized by WILDCAT before using PANELSET", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tail);
        SetUp();
        // Node 0 has a record whenever the plan lists any node, so the list must be emptied to
        // make it missing. This has to follow SetUp, which fills the list again.
        if (std::string(c.Tail).find("/N=0") != std::string::npos) Nodes.Nodes.clear();
        EXPECT_EQ(Run(c.Tail), ExitNodeNotInitialised);
        ExpectCentred(12, c.Message);
        EXPECT_EQ(CellAttribute(Shown(12), 40), Attribute(14, 1));
        // Keys are checked ten times a second, so 30 checks are a full pause of three seconds,
        // which quiet mode keeps too.
        EXPECT_EQ(KeyChecks(), 30);
        EXPECT_EQ(NodeInfo(), NodeInfoBefore);
        EXPECT_EQ(RowText(Shown(2), 1, 1), c.Banner ? "\xBA" : ".");
        EXPECT_EQ(ShownCentred(23).find("updated"), std::string::npos);
        EXPECT_EQ(OpenFileCount(), 0);
    }
}

TEST_F(MainSequenceTest, AVersionThreeHostGetsItsHeadingShownAndIsThenRefused) {
    Config.Layout = 3;
    Config.VersionText = "3.5";
    EXPECT_EQ(Run("/N=1"), ExitFatalError);
    EXPECT_EQ(ShownCentred(6), CentredInside("Lakeside BBS"));
    EXPECT_EQ(ShownCentred(20), CentredInside("PANELSET is compatible with Wildcat! version 4.x ONLY!"));
    EXPECT_EQ(NodeInfo(), NodeInfoBefore);
    // The version is refused before the node file is even opened, not merely before it is written.
    for (const std::string& name : OpenedNames()) EXPECT_EQ(name.find("NODEINFO"), std::string::npos);
}

TEST_F(MainSequenceTest, ADirectoryWithoutItsBackslashRunsIntoTheFileName) {
    Config.NodeInfoDir = "C:\\WC";
    EXPECT_EQ(Run("/N=1"), ExitFatalError);
    // The directory and the name are joined as they stand. The first open and its 100 repeats make
    // 101.
    EXPECT_EQ(std::count(OpenedNames().begin(), OpenedNames().end(), "C:\\WCNODEINFO.DAT"), 101);
    EXPECT_EQ(ShownCentred(22), CentredInside("ECode error: 258, Element: 0"));
    // The log goes to the current directory, which the faulty setting does not affect.
    EXPECT_NE(FileBytes("C:\\WC\\PANELSET.ERR").value_or("").find(" ++ ECode:  258\r\n"), std::string::npos);
}

TEST_F(MainSequenceTest, AnEmptyDirectoryLooksForNodeInfoInTheCurrentDirectory) {
    Config.NodeInfoDirLengthByte = 0;
    EXPECT_EQ(Run("/N=1 /U=Here"), ExitUpdated);
    // The bare name is resolved by DOS against C:\WC. Being the last name opened, it also shows
    // that no error log was opened after it.
    EXPECT_EQ(OpenedNames().back(), "NODEINFO.DAT");
}

TEST_F(MainSequenceTest, ARefusedFinalCloseIsFatalAndTheEndClosesTheFileOnceMore) {
    faulty::InstallOver(FakeOps());
    // Only the first close is refused, so the second one, made on the fatal path, succeeds and
    // leaves no file open.
    faulty::FailCall(faulty::Op::Close, 1, faulty::DosError(DosInvalidHandle), "NODEINFO.DAT");
    EXPECT_EQ(Run("/N=1 /U=Bob"), ExitFatalError);
    EXPECT_EQ(ShownCentred(22), CentredInside("ECode error: 262, Element: 0"));
    EXPECT_EQ(ShownCentred(23), Repeat(' ', 77));
    // The record was written before the close, so the update stands although the run reports
    // failure.
    EXPECT_EQ(Node(1).User, "BOB");
    EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(MainSequenceTest, WithoutAnEgaBiosTheRunEndsOnRowTwentyFourWithoutScrolling) {
    SetReportedVideo(0, VideoColour);
    EXPECT_EQ(Run("/N=1"), ExitUpdated);
    // Rows are read here without Shown, because nothing has moved up.
    EXPECT_EQ(RowText(24, 1, 1), "\xC8");  // the banner's bottom rule, not scrolled away
    EXPECT_EQ(RowText(23, 2, 78), CentredInside("NODEINFO.DAT is updated."));
    EXPECT_EQ(fake::CursorRow(), 25);
    EXPECT_EQ(fake::CursorColumn(), 1);
}

TEST_F(MainSequenceTest, TheUsageScreenEndsTheRunBeforeAnythingIsRead) {
    EXPECT_EQ(Run("/N=300"), ExitUnusableRequest);
    // Both data files exist, so the empty list shows that the request is checked before any file
    // is opened.
    EXPECT_TRUE(OpenedNames().empty());
    EXPECT_EQ(RowText(3, 1, 26), " PANELSET Calling Syntax: ");
}

}  // namespace
}  // namespace panelset
