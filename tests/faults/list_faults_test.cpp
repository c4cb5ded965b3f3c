// The node list's file calls and its writes to standard output, failed in
// turn with every kind of failure, once or for good.  The list must never
// change NODEINFO.DAT, never print a line that is not the file's, and end
// either with the whole list or through the fatal path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/faults/fault_fixtures.h"

namespace panelset {
namespace {

using namespace faults;
using faulty::Op;
using faulty::Outcome;

const std::string& Before = StartingNodeInfo();

struct ListOutcome {
    int ExitCode;
    std::vector<std::string> Lines;
    std::string NodeInfo, ErrorLog;
    uint32_t Injected, Untrapped;
    int OpenFiles;
    std::size_t HeldLines;  // written, never flushed
};

ListOutcome ListOnce(const faulty::Fault* fault) {
    SetUpHost("/L");
    if (fault) faulty::AddFault(*fault);
    ListOutcome out{};
    out.ExitCode = fake::RunWithFake(faulty::Table());
    out.Lines = fake::StandardOutputLines();
    out.NodeInfo = fake::FileBytes(NodeInfoPath).value_or("");
    out.ErrorLog = fake::FileBytes(ErrorLogPath).value_or("");
    out.Injected = fault ? faulty::InjectedFailures(fault->Operation) : 0;
    out.Untrapped = faulty::UntrappedDeviceErrors();
    out.OpenFiles = fake::OpenFileCount();
    out.HeldLines = fake::HeldStandardOutputLines();
    return out;
}

struct FailureClass {
    const char* Name;
    Outcome Result;
};

const FailureClass Classes[] = {
    {"access denied", faulty::DosError(DosAccessDenied)},
    {"lock violation", faulty::DosError(DosLockViolation)},
    {"drive not ready", faulty::DeviceError(DeviceNotReady)},
    {"CRC error after the call", faulty::DeviceErrorAfterSuccess(DeviceCrcError)},
    {"short transfer", faulty::ShortTransfer(100)},
};

struct Target {
    Op Operation;
    const char* Name;
    const char* File;
    bool Transfer;  // can come up short
    bool Retried;   // a failure is repeated away under the retry rule
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.Name; }

const Target Targets[] = {
    {Op::Open, "open", "NODEINFO.DAT", false, true},
    {Op::Lock, "lock", "NODEINFO.DAT", false, true},
    {Op::Read, "read", "NODEINFO.DAT", true, true},
    {Op::Close, "close", "NODEINFO.DAT", false, false},
    {Op::StandardOutput, "standard output", "", true, false},
    {Op::FlushStandardOutput, "standard output flush", "", false, false},
};

bool IsPrefix(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// A short read is how a file that ends early shows: the whole records
// before it are listed, and the frame is complete.
bool IsListCutAtARecord(const std::vector<std::string>& lines, const std::vector<std::string>& whole) {
    if (lines.size() < 6 || lines.size() > whole.size()) return false;
    std::vector<std::string> head(lines.begin(), lines.end() - 2), tail(lines.end() - 2, lines.end());
    return IsPrefix(head, whole) && tail == std::vector<std::string>(whole.end() - 2, whole.end());
}

class ListFaults : public ::testing::TestWithParam<Target> {};

TEST_P(ListFaults, EveryCallFailedListsTheFileOrEndsInTheFatalPath) {
    const Target& target = GetParam();
    const ListOutcome clean = ListOnce(nullptr);
    ASSERT_EQ(clean.ExitCode, 0);
    ASSERT_EQ(clean.Lines.size(), 4u + 3u + 2u);
    int cases = 0;
    for (const FailureClass& failure : Classes) {
        if (IsShortTransfer(failure.Result) && !target.Transfer) continue;
        ForEachCallFailed(
            target.Operation, target.File, failure.Result,
            [&](const faulty::Fault& fault, bool persistent, uint32_t index) {
                ListOutcome run = ListOnce(&fault);
                if (run.Injected == 0) return false;
                ++cases;
                std::string name = std::string(target.Name) + " call " + std::to_string(index) + ", " + failure.Name +
                                   (persistent ? " from then on" : " once");
                EXPECT_EQ(run.NodeInfo, Before) << name;
                // The last close is made without the trap, as for an update.
                if (target.Operation != Op::Close) {
                    EXPECT_EQ(run.Untrapped, 0u) << name << ": a device error reached DOS's own prompt";
                }
                if (target.Operation != Op::Close) {
                    EXPECT_EQ(run.OpenFiles, 0) << name;
                }
                bool shortRead = IsShortTransfer(failure.Result) && target.Operation == Op::Read;
                // Lock calls alternate with the unlocks, whose refusal is of no consequence.
                bool retried = target.Retried && !(target.Operation == Op::Lock && index % 2 == 0);
                if (run.ExitCode == 0) {
                    EXPECT_TRUE(run.ErrorLog.empty()) << name;
                    if (shortRead) EXPECT_TRUE(IsListCutAtARecord(run.Lines, clean.Lines)) << name;
                    else EXPECT_EQ(run.Lines, clean.Lines) << name;
                } else {
                    EXPECT_EQ(run.ExitCode, 1) << name;
                    EXPECT_NE(run.ErrorLog.find("Error occurred at: "), std::string::npos) << name;
                    EXPECT_TRUE(IsPrefix(run.Lines, clean.Lines)) << name << ": a line that is not the file's";
                }
                // The lines listed before a failure are delivered ahead of it,
                // unless delivering is what fails.
                if (target.Operation != Op::FlushStandardOutput) {
                    EXPECT_EQ(run.HeldLines, 0u) << name;
                }
                if (retried && !persistent && !shortRead) {
                    EXPECT_EQ(run.ExitCode, 0) << name << ": not retried away";
                }
                if (retried && persistent && !shortRead) {
                    EXPECT_EQ(run.ExitCode, 1) << name;
                    // 101 attempts; a lock that came with a device error is let go, which counts too.
                    EXPECT_GE(run.Injected, 101u) << name;
                }
                if (target.Operation == Op::StandardOutput || target.Operation == Op::FlushStandardOutput) {
                    EXPECT_EQ(run.ExitCode, 1) << name << ": an undelivered list passed";
                }
                return true;
            });
    }
    EXPECT_GT(cases, 0) << "the target's calls are no longer made";
}

// Where memory is short, as under DOS, the list reads node by node: each
// line from record 0 and the node's record read together under the locks
// of both, in the order an update takes them.  Another node's update that
// comes between the list's reads (here node 2 taken off the display, its
// bit and its record together) shows whole in the line, never its record
// beside the bit from before it.
TEST(ListNodeByNode, EachLineTakesItsBitAndItsRecordTogether) {
    fixtures::NodeInfoPlan changed = StartingNodes();
    changed.Nodes[2] = {};
    const std::string after = AsString(fixtures::BuildNodeInfo(changed));
    SetUpHost("/L");
    fake::PutFile(NodeInfoPath, after);
    ASSERT_EQ(fake::RunWithFake(faulty::Table()), 0);
    const std::vector<std::string> listedAfter = fake::StandardOutputLines();

    SetUpHost("/L");
    fake::WithholdNodeFileArea();
    // Before the list's second read: record 0 has been read once already.
    faulty::OnCall(
        Op::Read, 2, [&] { fake::PutFile(NodeInfoPath, after); }, "NODEINFO.DAT");
    ASSERT_EQ(fake::RunWithFake(faulty::Table()), 0);
    EXPECT_EQ(fake::StandardOutputLines(), listedAfter);
    // Record 0 alone for the frame, then both records of each of the three
    // nodes and of a fourth that the file does not hold whole: a lock and an
    // unlock each.  MAKEWILD.DAT's read comes first.
    EXPECT_EQ(faulty::Calls(Op::Lock), 2u + 4u * 4u);
    EXPECT_EQ(faulty::Calls(Op::Read), 1u + 1u + 2u * 4u);
}

std::string TargetName(const ::testing::TestParamInfo<Target>& info) { return TestNameOf(info.param.Name); }

INSTANTIATE_TEST_SUITE_P(Calls, ListFaults, ::testing::ValuesIn(Targets), TargetName);

}  // namespace
}  // namespace panelset
