// What the core hands the host for its line of words: one set of facts a
// run, taken where each kind of end is decided, and nothing when the run
// updates the node or shows the usage screen asked for.
#include <functional>

#include "errors/fatal_error.h"
#include "platform/faulty/faulty_platform.h"
#include "tools/bbs_fixtures.h"
#include "unit_support.h"

namespace panelset {
namespace {

using namespace fake;

std::string ToString(const fixtures::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The facts a case expects; fields not named stay at their start values.
struct ExpectedFacts {
    // Kind has no default, so each case has to name it. The table fills these fields by position,
    // so a field inserted or moved here shifts the expected values in every row.
    uint8_t Kind;
    uint8_t Call = 0;
    std::string DosName;
    int16_t ECode = 0;
    int16_t FailureNumber = 0;
    int32_t Number = 0;
    uint16_t RecordCount = 0;
    uint16_t Attempts = 0;
    uint8_t Usage = 0;
    char Switch = 0;
    uint16_t MatchCount = 0;
    std::string Text;
};

struct FactsCase {
    const char* Name;
    std::string Tail;
    int ExitCode;
    ExpectedFacts Facts;
    // The default applies only where a row leaves the field out. A row that writes {} to reach
    // Setup stores an empty function instead, and calling that would throw, so Run tests both
    // before calling them.
    std::function<void(fixtures::MakewildPlan&)> Plan = [](fixtures::MakewildPlan&) {};
    std::function<void()> Setup = [] {};
};

// Must stay above the table: objects in one source file are constructed in order, and the rows
// copy this string.
const std::string NodeInfo = "C:\\WC\\NODEINFO.DAT";

// The tests at the end take rows 0 and 2 by index, the missing NODEINFO.DAT and the locked record,
// so new rows belong after those.
const FactsCase FactsCases[] = {
    {"NodeInfoMissing",
     "/N=1 /Q",
     ExitFatalError,
     {FailureKindFileCall, FileCallOpen, NodeInfo, 258, 0, 0, 0, 101},
     {},
     [] { RemoveFile(NodeInfo); }},
    {"ReadFailedByTheDevice",
     "/N=1 /Q",
     ExitFatalError,
     {FailureKindFileCall, FileCallRead, NodeInfo, 256 + DosFailedByTrap, 0, 0, 0, 101},
     {},
     [] {
         faulty::InstallOver(FakeOps());
         // Limiting the fault to NODEINFO.DAT lets MAKEWILD.DAT be read normally first. The 101
         // expected attempts mean that the read has to go on failing through the retries.
         faulty::AddFault({faulty::Op::Read, faulty::DeviceError(DeviceReadFault), 1, 0, "NODEINFO.DAT"});
     }},
    // Under SHARE a read of a range that another program locked is refused.
    {"RecordLockedElsewhere",
     "/N=1 /Q",
     ExitFatalError,
     {FailureKindFileCall, FileCallRead, NodeInfo, 256 + DosLockViolation, 0, 0, 0, 101},
     {},
     [] { LockRangeElsewhere(NodeInfo, 0, 241); }},
    {"MakewildNowhere",
     "/N=1 /Q",
     ExitFatalError,
     {FailureKindConfigNotFound, 0, "MAKEWILD.DAT", 258},
     {},
     [] { RemoveFile("C:\\WC\\MAKEWILD.DAT"); }},
    {"UnsupportedVersion",
     "/N=1 /Q",
     ExitFatalError,
     {FailureKindMessage, 0, "C:\\WC\\MAKEWILD.DAT", 0, 0, 0, 0, 0, 0, 0, 0, "Unsupported MAKEWILD version: 3"},
     [](fixtures::MakewildPlan& plan) { plan.VersionText = "3"; }},
    {"NodeNotSetUp", "/N=9 /Q", ExitNodeNotInitialised, {FailureKindNotInitialised, 0, NodeInfo, 0, 0, 9, 4}},
    {"NumberTooLarge", "/N=40000", ExitFatalError, {FailureKindTrapped, 0, "", 0, FailureOverflow}},
    {"ResponseFileUnreadable",
     "@RESP.TXT",
     ExitFatalError,
     {FailureKindTrapped, 0, "RESP.TXT", 0, FailureDeviceIo},
     {},
     [] {
         // The file exists and its content is usable, so only the failed read can end the run.
         PutFile("C:\\WC\\RESP.TXT", "/N=1\r\n");
         faulty::InstallOver(FakeOps());
         faulty::FailCall(faulty::Op::Read, 1, faulty::DeviceError(DeviceCrcError), "RESP.TXT");
     }},
    {"NoNodeSwitch", "/B=300", ExitUnusableRequest, {FailureKindUsage, 0, "", 0, 0, 0, 0, 0, UsageNoNodeSwitch}},
    {"NoNodeNumber", "/N= /D /Q", ExitUnusableRequest, {FailureKindUsage, 0, "", 0, 0, 0, 0, 0, UsageNoNodeNumber}},
    {"NodeOutOfRange", "/N=251", ExitUnusableRequest, {FailureKindUsage, 0, "", 0, 0, 251, 0, 0, UsageNodeOutOfRange}},
    {"StatusOutOfRange",
     "/N=1 /S=8",
     ExitUnusableRequest,
     {FailureKindUsage, 0, "", 0, 0, 8, 0, 0, UsageCodeOutOfRange, 'S'}},
    {"NoResponseFile",
     "@R*.TXT",
     ExitUnusableRequest,
     {FailureKindUsage, 0, "R*.TXT", 0, 0, 0, 0, 0, UsageNoResponseFile, 0, 2},
     {},
     [] {
         // Two files match the pattern, and the run refuses to choose between them: MatchCount is
         // 2.
         PutFile("C:\\WC\\R1.TXT", "/N=1\r\n");
         PutFile("C:\\WC\\R2.TXT", "/N=2\r\n");
     }},
    {"ResponseFileWithoutNodeLine",
     "@R.TXT",
     ExitUnusableRequest,
     {FailureKindUsage, 0, "R.TXT", 0, 0, 0, 0, 0, UsageNoNodeLine, 0, 1},
     {},
     [] { PutFile("C:\\WC\\R.TXT", "/U=X\r\n"); }},
};

// GoogleTest finds this function by its name and argument type and prints the case name in failure
// messages instead of the bytes of the struct.
void PrintTo(const FactsCase& c, std::ostream* os) { *os << c.Name; }

class FailureFactsTest : public CoreTest, public ::testing::WithParamInterface<FactsCase> {
protected:
    // Plan changes the settings before the file is built from them, while Setup comes after both
    // files are stored, because it may remove or lock one of them or lay the faulty layer over the
    // fake. The command tail is set last before the run.
    int Run(const FactsCase& c) {
        fixtures::MakewildPlan config;
        if (c.Plan) c.Plan(config);
        fixtures::NodeInfoPlan nodes;
        // Four nodes make /N=1 and /N=2 valid and /N=9 too high; that row expects Number 9 and
        // RecordCount 4.
        nodes.Nodes.resize(4);
        SetCurrentDirectory("C:\\WC");
        PutFile("C:\\WC\\MAKEWILD.DAT", ToString(fixtures::BuildMakewild(config)));
        PutFile(NodeInfo, ToString(fixtures::BuildNodeInfo(nodes)));
        if (c.Setup) c.Setup();
        SetCommandTail(c.Tail);
        return RunWithFake(Platform);
    }
};

TEST_P(FailureFactsTest, TheEndHandsOverWhatFailed) {
    const FactsCase& c = GetParam();
    EXPECT_EQ(Run(c), c.ExitCode);
    ASSERT_EQ(Explanations().size(), 1u);
    const Explanation& told = Explanations().front();
    const ExpectedFacts& want = c.Facts;
    EXPECT_EQ(told.Facts.Kind, want.Kind);
    EXPECT_EQ(told.Facts.Call, want.Call);
    EXPECT_EQ(told.DosName, want.DosName);
    EXPECT_EQ(ECodeOf(told.Facts.Failure), want.ECode);
    EXPECT_EQ(told.Facts.FailureNumber, want.FailureNumber);
    EXPECT_EQ(told.Facts.Number, want.Number);
    EXPECT_EQ(told.Facts.RecordCount, want.RecordCount);
    EXPECT_EQ(told.Facts.Attempts, want.Attempts);
    EXPECT_EQ(told.Facts.Usage, want.Usage);
    EXPECT_EQ(told.Facts.Switch, want.Switch);
    EXPECT_EQ(told.Facts.MatchCount, want.MatchCount);
    if (!want.Text.empty()) {
        EXPECT_EQ(told.Text, want.Text);
    }
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FailureFactsTest, ::testing::ValuesIn(FactsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A fixture of its own lets TEST_F use Run, which takes its case as an argument and never asks for
// the test parameter.
class FailureFactsRunTest : public FailureFactsTest {};

// The clock runs on while the retries wait for the lock: the facts say for
// how long, and only a conflict that was waited on has a time.
TEST_F(FailureFactsRunTest, ALockConflictCarriesTheTimeOfItsRetries) {
    EXPECT_EQ(Run(FactsCases[2]), ExitFatalError);
    ASSERT_EQ(Explanations().size(), 1u);
    // The time is in hundredths of a second, so the retries must take more than one second and
    // less than ten.
    EXPECT_GT(Explanations()[0].Facts.RetryHundredths, 100u);
    EXPECT_LT(Explanations()[0].Facts.RetryHundredths, 1000u);
    // Starts afresh so that entry 0 below belongs to the second run. The missing file is also
    // tried 101 times, yet its time must be 0.
    SetUp();
    EXPECT_EQ(Run(FactsCases[0]), ExitFatalError);
    EXPECT_EQ(Explanations()[0].Facts.RetryHundredths, 0u);
}

// An error log that fails while the first failure is reported enters the
// handler afresh: the host is still told only the first.
TEST_F(FailureFactsRunTest, AFailingErrorLogDoesNotReplaceTheFirstFailure) {
    const FactsCase& missing = FactsCases[0];
    // A directory with the log's name in the current directory keeps the log from being opened as
    // a file.
    MakeDirectory("C:\\WC\\PANELSET.ERR");
    EXPECT_EQ(Run(missing), ExitFatalError);
    ASSERT_EQ(Explanations().size(), 1u);
    EXPECT_EQ(Explanations()[0].Facts.Kind, FailureKindFileCall);
    EXPECT_EQ(Explanations()[0].DosName, NodeInfo);
}

TEST_F(FailureFactsRunTest, NothingWhenTheNodeIsUpdatedOrHelpIsAskedFor) {
    for (const char* tail : {"/N=1 /U=BOB", "/N=2 /Q", "", "/?"}) {
        SCOPED_TRACE(tail);
        SetUp();
        // Run does not look at the expected exit code or facts, so the 0 and {} are only fillers.
        // The usage screen, reached by an empty tail or /?, ends with the same exit code as an
        // update.
        EXPECT_EQ(Run({"", tail, 0, {}}), ExitUpdated);
        EXPECT_TRUE(Explanations().empty());
    }
}

}  // namespace
}  // namespace panelset
