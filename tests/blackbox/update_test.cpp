// Quiet updates, checked byte for byte: the file after the run must equal
// the file before it with exactly the expected fields (and map bit) changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/blackbox/host.h"
#include "tests/ci_mode.h"

namespace panelset::blackbox {
namespace {

// Change lists its fields in the order active, operation, status, user, from and baud. Empty
// braces mean the field must stay as it was, while "" or 0 means it must be written as blank or
// zero, so the two are not interchangeable.
struct UpdateCase {
    const char* Name;
    std::vector<std::string> Args;
    int Node;
    NodeChange Change;
    // Nodes count from 0, so NodeCount must be at least Node + 1: node 250 needs 251 records.
    // Otherwise the node has no record to change.
    int NodeCount = 4;  // the standard nodes, padded with idle inactive ones
};

// GoogleTest finds this overload by the argument's type and shows the case's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.Name; }

// Every field is given, so nothing of the old record may survive. That holds even for a node that
// is already inactive: node 1 still carries a user, a place and a baud rate before /D. Cleared,
// Forty and Thirty must stay above UpdateCases, because globals of one file are initialised in the
// order they are defined and the table copies from them.
const NodeChange Cleared{false, 0, 0, "", "", 0};

// Both texts have no repeated character early on, so a cut at the wrong place shows. The user
// field keeps 25 of these 40 characters, A to Y, and the from field keeps 22 of the 30 below, A to
// V.
const std::string Forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD";
const std::string Thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";

const UpdateCase UpdateCases[] = {
    {"AllFields",
     {"/N=2", "/B=14400", "/U=Night Owl", "/F=Lake Town, TX", "/O=3", "/S=5", "/Q"},
     2,
     {{}, 3, 5, "NIGHT OWL", "LAKE TOWN, TX", 14400}},
    {"InactiveNodeIsActivated", {"/N=1", "/Q"}, 1, {true, {}, 0, {}, {}, {}}},
    {"ActiveOnlineNodeNoFieldsUnchanged", {"/N=0", "/Q"}, 0, {}},
    {"StatusForcedWhenExistingOperationNotOnline", {"/N=3", "/Q"}, 3, {{}, {}, 0, {}, {}, {}}},
    {"StatusForcedWhenGivenOperationNotOnline", {"/N=0", "/O=1", "/S=2", "/Q"}, 0, {{}, 1, 0, {}, {}, {}}},
    {"StatusKeptUnderExistingOnline", {"/N=0", "/S=2", "/Q"}, 0, {{}, {}, 2, {}, {}, {}}},
    {"OnlineGivenKeepsExistingStatus", {"/N=3", "/O=3", "/Q"}, 3, {{}, 3, {}, {}, {}, {}}},
    {"Deactivate", {"/N=0", "/D", "/Q"}, 0, Cleared},
    {"DeactivateWinsOverFields", {"/N=2", "/D", "/U=X", "/B=300", "/O=3", "/S=1", "/Q"}, 2, Cleared},
    {"DeactivateAlreadyInactive", {"/N=1", "/D", "/Q"}, 1, Cleared},
    {"SlashDInsideFromTextDeactivates", {"/N=2", "/F=Lake/Dale", "/Q"}, 2, Cleared},
    {"UserCutTo25", {"/N=0", "/U=" + Forty, "/Q"}, 0, {{}, {}, {}, Forty.substr(0, 25), {}, {}}},
    {"FromCutTo22", {"/N=0", "/F=" + Thirty, "/Q"}, 0, {{}, {}, {}, {}, Thirty.substr(0, 22), {}}},
    {"ShortUserOverLongKeepsSlotTail", {"/N=0", "/U=Al", "/Q"}, 0, {{}, {}, {}, "AL", {}, {}}},
    {"EmptyUserAtEnd", {"/N=0", "/Q", "/U="}, 0, {{}, {}, {}, "", {}, {}}},
    {"EmptyValueIsAnEmptyText", {"/N=0", "/Q", "/U=", "/F=X"}, 0, {{}, {}, {}, "", "X", {}}},
    {"LogoffBlanksBothTexts", {"/N=0", "/U=", "/F=", "/O=1", "/Q"}, 0, {{}, 1, 0, "", "", {}}},
    {"ValueWithBlanksStopsAtNextSwitch",
     {"/N=0", "/U=  Night  Owl  ", "/F=Town", "/Q"},
     0,
     {{}, {}, {}, "NIGHT  OWL", "TOWN", {}}},
    {"FirstOccurrenceCounts", {"/N=2", "/U=FIRST", "/U=SECOND", "/Q"}, 2, {{}, {}, {}, "FIRST", {}, {}}},
    {"LongSwitchWords", {"/QUIET", "/N=2", "/B=1"}, 2, {{}, {}, {}, {}, {}, 1}},
    {"BaudAbove65535Becomes57600", {"/N=2", "/B=115200", "/Q"}, 2, {{}, {}, {}, {}, {}, 57600}},
    {"Baud65535Kept", {"/N=2", "/B=65535", "/Q"}, 2, {{}, {}, {}, {}, {}, 65535}},
    {"Baud65536Becomes57600", {"/N=2", "/B=65536", "/Q"}, 2, {{}, {}, {}, {}, {}, 57600}},
    {"BaudHalfRoundsToEvenDown", {"/N=2", "/B=14400.5", "/Q"}, 2, {{}, {}, {}, {}, {}, 14400}},
    {"BaudHalfRoundsToEvenUp", {"/N=2", "/B=14401.5", "/Q"}, 2, {{}, {}, {}, {}, {}, 14402}},
    {"BaudEmptyIsLocal", {"/N=0", "/B=", "/Q"}, 0, {{}, {}, {}, {}, {}, 0}},
    {"BlankValuesAreZero", {"/N=0", "/B=  ", "/O= ", "/Q"}, 0, {{}, 0, 0, {}, {}, 0}},
    {"BaudNegativeKeepsLow16Bits", {"/N=2", "/B=-300", "/Q"}, 2, {{}, {}, {}, {}, {}, 65236}},
    {"NodeNumberJoinedToNextSwitch", {"/N=2/B=2400", "/Q"}, 2, {{}, {}, {}, {}, {}, 2400}},
    {"NodeNumberAfterBlank", {"/N=", "2", "/B=1200", "/Q"}, 2, {{}, {}, {}, {}, {}, 1200}},
    {"NodeNumberRoundsDown", {"/N=2.9", "/B=1", "/Q"}, 2, {{}, {}, {}, {}, {}, 1}},
    {"NodeNumberWithExponent", {"/N=1E0", "/O=3", "/Q"}, 1, {true, 3, {}, {}, {}, {}}},
    {"NodeNumberZero", {"/N=0", "/B=1", "/Q"}, 0, {{}, {}, {}, {}, {}, 1}},
    {"NodeNumberFractionWithoutIntegerDigits", {"/N=.5", "/B=1", "/Q"}, 0, {{}, {}, {}, {}, {}, 1}},
    {"NodeNumberHexadecimal", {"/N=&H2", "/B=1", "/Q"}, 2, {{}, {}, {}, {}, {}, 1}},
    {"NodeNumberOctalLowerCase", {"/N=&o11", "/Q"}, 9, {true, {}, 0, {}, {}, {}}, 10},
    {"NodeNumberBlanksInsideDigits", {"/N=1", "2", "/Q"}, 12, {true, {}, 0, {}, {}, {}}, 13},
    {"NodeNumberExponent2", {"/N=1E2", "/Q"}, 100, {true, {}, 0, {}, {}, {}}, 101},
    {"NodeNumberHugeNegativeExponentIsZero", {"/N=1E-40000", "/B=1", "/Q"}, 0, {{}, {}, {}, {}, {}, 1}},
    {"StatusHugeNegativeExponentIsZero", {"/N=0", "/O=3", "/S=1E-40000", "/Q"}, 0, {{}, 3, 0, {}, {}, {}}},
    {"BaudDigitBeyondTheKeptOnesRoundsUp", {"/N=2", "/B=2.5000000000000000000000001", "/Q"}, 2, {{}, {}, {}, {}, {}, 3}},
    {"NodeNumberHexadecimal32Bits", {"/N=&H00000002", "/B=1", "/Q"}, 2, {{}, {}, {}, {}, {}, 1}},
    {"OperationRoundsDown", {"/N=0", "/O=2.9", "/Q"}, 0, {{}, 2, 0, {}, {}, {}}},
    {"Node8IsByte7Mask1", {"/N=8", "/Q"}, 8, {true, {}, 0, {}, {}, {}}, 9},
    // "/N=0 /Q /U=" and 244 more: a command tail of a text's whole capacity.
    {"CommandTailOfATextsWholeCapacity",
     {"/N=0", "/Q", "/U=" + std::string(244, 'T')},
     0,
     {{}, {}, {}, std::string(25, 'T'), {}, {}}},
    {"Node250IsByte37Mask4", {"/N=250", "/U=LAST", "/Q"}, 250, {true, {}, 0, "LAST", {}, {}}, 251},
};

// The fixture holds no state. Each case builds its own Host in the test body, so no case sees a
// file that another one changed.
class QuietUpdate : public ::testing::TestWithParam<UpdateCase> {};

// Resizing keeps the standard nodes at the front with their numbers and appends default ones. The
// larger counts in the table are one above the node under test, which makes its record the last in
// the file.
NodeInfoPlan NodesFor(const UpdateCase& c) {
    NodeInfoPlan plan = StandardNodes();
    plan.Nodes.resize(static_cast<std::size_t>(c.NodeCount));
    return plan;
}

// The expected file is derived from the bytes read before the run, not built from scratch. Bytes
// that no switch should touch are therefore compared too, such as the rest of a text slot after a
// shorter name is written over a longer one.
TEST_P(QuietUpdate, ChangesOnlyTheExpectedBytes) {
    const UpdateCase& c = GetParam();
    Host host(MakewildPlan{}, NodesFor(c));
    // Both files must be read before the run, since they are the reference for everything checked
    // after it.
    Bytes before = host.NodeInfo();
    Bytes config = host.Drive.Read("WC/MAKEWILD.DAT");

    RunResult run = host.Run(c.Args);

    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_EQ(run.Stdout, "") << "quiet mode must leave the page blank";
    Bytes expected = WithChange(before, c.Node, c.Change);
    Bytes after = host.NodeInfo();
    // Comparing the list of differing offsets with an empty list makes a failure name the wrong
    // positions instead of printing two whole files.
    EXPECT_EQ(fixtures::DifferingOffsets(expected, after), std::vector<std::size_t>{})
        << "offsets listed differ from the expected file";
    EXPECT_EQ(host.Drive.Read("WC/MAKEWILD.DAT"), config);
    EXPECT_FALSE(host.HasErrorLog());
}

// The case names become part of the test names, so GoogleTest needs them to be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, QuietUpdate, ::testing::ValuesIn(UpdateCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Response files keep their case, and only the last line with the node
// switch counts.
struct ResponseCase {
    const char* Name;
    // An empty text means that the file is not created at all, which is how the missing file case
    // is set up.
    std::string FileText;
    std::vector<std::string> Args;
    int Node;
    NodeChange Change;
    // The name on disk. It may differ from the one in Args, as resp.txt does from @RESP.TXT, to
    // show that the lookup ignores case.
    std::string FileName = "RESP.TXT";
};

void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.Name; }

// Unlike the command line cases, the expected texts keep their case. In the full line cases "/N=2
// /Q /U=Blue Jay" has 19 characters, and 236 more make 255; the user field then keeps 25 of them,
// "Blue Jay" and 17 x. The skipped lines have 2000 and 603 characters, well over that capacity,
// and must neither end the search nor hide the valid line between them. That line also sets node
// 3's status to 0, because its operation is not 3.
const ResponseCase ResponseCases[] = {
    {"LastNodeLineWins",
     "/N=0 /U=Red Fox /Q\r\n/N=2 /U=Blue Jay /Q\r\n",
     {"@RESP.TXT"},
     2,
     {{}, {}, {}, "Blue Jay", {}, {}}},
    {"LowerCaseSwitchesFoundAndCaseKept",
     "/n=0 /u=red fox /f=lake town /q\r\n",
     {"@RESP.TXT"},
     0,
     {{}, {}, {}, "red fox", "lake town", {}}},
    {"LinesWithoutNodeSwitchIgnored",
     "/N=2 /Q /U=Kept\r\n/U=Ignored /B=1\r\n",
     {"@RESP.TXT"},
     2,
     {{}, {}, {}, "Kept", {}, {}}},
    {"FileNamedInLowerCaseOnDisk", "/N=2 /Q /B=300\r\n", {"@RESP.TXT"}, 2, {{}, {}, {}, {}, {}, 300}, "resp.txt"},
    {"MissingFileUsesTheTextItself", "", {"@NOSUCH.TXT", "/N=2", "/U=X", "/Q"}, 2, {{}, {}, {}, "X", {}, {}}},
    // 255 bytes, a text's whole capacity, hold with CR LF as with LF alone.
    {"FullLineEndedByCrLf",
     "/N=2 /Q /U=Blue Jay" + std::string(236, 'x') + "\r\n",
     {"@RESP.TXT"},
     2,
     {{}, {}, {}, "Blue Jay" + std::string(17, 'x'), {}, {}}},
    {"FullLineEndedByLf",
     "/N=2 /Q /U=Blue Jay" + std::string(236, 'x') + "\n",
     {"@RESP.TXT"},
     2,
     {{}, {}, {}, "Blue Jay" + std::string(17, 'x'), {}, {}}},
    {"LongLinesWithoutNodeSwitchSkipped",
     "REM " + std::string(1996, 'r') + "\r\n/N=3 /U=Red Fox /Q\r\n/U=" + std::string(600, 'u') + "\r\n",
     {"@RESP.TXT"},
     3,
     {{}, {}, 0, "Red Fox", {}, {}}},
};

class ResponseFile : public ::testing::TestWithParam<ResponseCase> {};

// The chosen line is not visible from outside, so it is judged by its effect: each line that
// should lose would change another node or leave another text.
TEST_P(ResponseFile, SelectsTheRequest) {
    const ResponseCase& c = GetParam();
    Host host;
    if (!c.FileText.empty()) host.Drive.WriteText("WC/" + c.FileName, c.FileText);
    Bytes before = host.NodeInfo();

    RunResult run = host.Run(c.Args);

    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_EQ(run.Stdout, "");
    EXPECT_EQ(fixtures::DifferingOffsets(WithChange(before, c.Node, c.Change), host.NodeInfo()),
              std::vector<std::size_t>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, ResponseFile, ::testing::ValuesIn(ResponseCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The host's other nodes keep running while PANELSET works: a second run on
// another node must find the first run's change in place.
TEST(Updates, SuccessiveRunsOnDifferentNodesBothLand) {
    // The inner WithChange stands for the first run and the outer one for the second. Both start
    // from the bytes before either run, so a second run that put back old data for node 1 would
    // show up as differing offsets.
    Host host;
    Bytes before = host.NodeInfo();
    EXPECT_EQ(host.Run({"/N=1", "/U=FIRST", "/Q"}).ExitCode, 0);
    EXPECT_EQ(host.Run({"/N=2", "/D", "/Q"}).ExitCode, 0);
    Bytes expected = WithChange(WithChange(before, 1, {true, {}, 0, "FIRST", {}, {}}), 2, Cleared);
    EXPECT_EQ(fixtures::DifferingOffsets(expected, host.NodeInfo()), std::vector<std::size_t>{});
}

// A disk that fills up in the middle of an update.  WC is a small tmpfs of
// the run's own mount namespace; node 250's record lies in a hole punched
// into NODEINFO.DAT and the rest of the room is filled, so that record 0's
// page takes its write and the node's record finds no room.  The node must
// stay off the display rather than be shown there with its old fields.
TEST(Updates, ANodeWhoseRecordFindsNoRoomStaysOffTheDisplay) {
    const std::string unshare = FindTool("unshare"), fallocate = FindTool("fallocate");
    if (unshare.empty() || fallocate.empty())
        SKIP_OUTSIDE_CI("unshare and fallocate (Debian package util-linux) are not installed");
    NodeInfoPlan plan = StandardNodes();
    plan.Nodes.resize(251);  // node 250 inactive, its record on the file's last page
    Host host(MakewildPlan{}, plan);
    const Bytes before = host.NodeInfo();
    const std::string wc = host.Drive.Path("WC");
    constexpr int SetUpFailed = 99;
    // The run's leavings are copied out before the namespace, and the
    // tmpfs with it, goes away.
    const std::string script =
        "d=\"$0\"; { rm -rf \"$d.files\" && cp -a \"$d\" \"$d.files\" && mount -t tmpfs -o size=256k tmpfs \"$d\" && "
        "cp -a \"$d.files/.\" \"$d\" && " +
        fallocate + " --punch-hole --offset 57344 --length 4096 \"$d/NODEINFO.DAT\" && cd \"$d\"; } || exit " +
        std::to_string(SetUpFailed) +
        "; dd if=/dev/zero of=FILL bs=4096 2>/dev/null; \"$@\"; rc=$?; cp NODEINFO.DAT \"$d.files/AFTER.DAT\"; "
        "exit $rc";
    const std::vector<std::string> smallDisk = {unshare, getuid() == 0 ? "-m" : "-rm", "sh", "-c", script, wc};
    // A chroot that is no mount point of its own, a container without the
    // right to mount: the machine refuses the namespace, in words of its own.
    std::vector<std::string> trial = smallDisk;
    trial.push_back("true");
    const support::ToolTrial namespaceTrial = support::TryTool(trial);
    if (!namespaceTrial.Works)
        SKIP_OUTSIDE_CI("no small tmpfs of a mount namespace can be made here: " << namespaceTrial.Words);
    RunOptions options{wc, host.Env, smallDisk};
    const RunResult run = RunProgram({"/N=250", "/U=NO ROOM", "/O=3", "/Q"}, options);
    ASSERT_NE(run.ExitCode, SetUpFailed) << run.Stderr;
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    EXPECT_NE(run.FailureLine.find("cannot write"), std::string::npos) << run.Stderr;
    const Bytes after = host.Drive.Read("WC.files/AFTER.DAT");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_FALSE(fixtures::NodeActive(after, 250));
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 241), Bytes(before.begin(), before.begin() + 241));
}

}  // namespace
}  // namespace panelset::blackbox
