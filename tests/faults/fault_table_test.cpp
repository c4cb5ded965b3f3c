// Every file call of a whole run, failed in turn with every kind of failure,
// once or for good.  Whatever happens, the run must end in one of its
// described ways, report a failure the way a fatal error is reported, and
// leave NODEINFO.DAT holding each record either as it was or as the update
// makes it, with record 0's bit never behind the node record.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "state/program_state.h"
#include "tests/faults/fault_fixtures.h"

namespace panelset {
namespace {

using namespace faults;
using faulty::Op;
using faulty::Outcome;

constexpr size_t Record = fixtures::nodeinfo::RecordSize;

struct FailureClass {
    const char* Name;
    Outcome Result;
    int16_t ECode;  // what the handle service must report for it
};

const FailureClass Classes[] = {
    {"access denied", faulty::DosError(DosAccessDenied), 256 + DosAccessDenied},
    {"sharing violation", faulty::DosError(DosSharingViolation), 256 + DosSharingViolation},
    {"drive not ready", faulty::DeviceError(DeviceNotReady), 256 + DosFailedByTrap},
    {"CRC error after the transfer", faulty::DeviceErrorAfterSuccess(DeviceCrcError), DeviceCrcError},
    // Writes are of the changed bytes only, a few at a time.
    {"short transfer", faulty::ShortTransfer(1), 256 + 39},
};

struct Target {
    Op Operation;
    const char* Name;
    const char* File;       // calls on this file only; "" for calls without one
    bool Transfer;          // a read or a write, which can also come up short
    uint32_t RetriedCalls;  // the first this many calls of a clean run are repeated after a failure
    bool ReportsItsECode;   // a lasting failure ends the run with this call's own ECode
    bool TrapExpected;      // the call is made under the critical-error trap
};

constexpr uint32_t All = UINT32_MAX;

void PrintTo(const Target& target, std::ostream* out) { *out << target.Name << ' ' << target.File; }

// Finds of a probe and the final close are made without the trap, as DOS
// programs usually make them; the NODEINFO.DAT unlocks (lock calls 3 and 4
// of a clean run) are not repeated: the run is over by then, and a refused
// unlock is the one reason the file may be closed still holding a lock.
const Target Targets[] = {
    {Op::CurrentDirectory, "current directory", "", false, 0, false, true},
    {Op::FindFirst, "find first", "MAKEWILD.DAT", false, 0, false, false},
    {Op::FindNext, "find next", "MAKEWILD.DAT", false, 0, false, false},
    {Op::Open, "open", "MAKEWILD.DAT", false, 0, true, true},
    {Op::Read, "read", "MAKEWILD.DAT", true, 0, true, true},
    {Op::Close, "close", "MAKEWILD.DAT", false, 0, true, false},
    {Op::Open, "open", "NODEINFO.DAT", false, All, true, true},
    {Op::Lock, "lock", "NODEINFO.DAT", false, 2, true, true},
    {Op::Seek, "seek", "NODEINFO.DAT", false, All, true, true},
    {Op::Read, "read", "NODEINFO.DAT", true, All, true, true},
    {Op::Write, "write", "NODEINFO.DAT", true, All, true, true},
    {Op::Close, "close", "NODEINFO.DAT", false, 0, true, false},
};

struct Scenario {
    const char* Name;
    const char* Tail;
    int Node;
};

// Node 1 starts inactive, node 2 active: the first update writes record 0
// and the node record, the second the node record alone.
const Scenario Scenarios[] = {
    {"activation", "/N=1 /U=Bob Fox /B=2400 /O=3 /S=2", 1},
    {"field change", "/N=2 /F=Lake Town /Q", 2},
    {"deactivation", "/N=0 /D /Q", 0},
};

struct RunOutcome {
    int ExitCode;
    std::string NodeInfo, ErrorLog, Row22;
    uint32_t Injected;
    uint32_t Untrapped;
    int OpenFiles;
    int ClosesHoldingLocks;
    uint32_t RefusedUnlocks;
};

const std::string& Before = StartingNodeInfo();

// One whole run over the fake with `fault` (or none) in the way, after
// `underlying` (a failure that sends the run to the fatal path), if any.
RunOutcome RunOnce(const Scenario& scenario, const faulty::Fault* fault, const faulty::Fault* underlying = nullptr,
                   const char* existingLog = nullptr) {
    SetUpHost(scenario.Tail);
    if (existingLog) fake::PutFile(ErrorLogPath, existingLog);
    if (underlying) faulty::AddFault(*underlying);
    if (fault) faulty::AddFault(*fault);
    RunOutcome out{};
    int closesHoldingLocks = fake::ClosesHoldingLocks();
    out.ExitCode = fake::RunWithFake(faulty::Table());
    out.ClosesHoldingLocks = fake::ClosesHoldingLocks() - closesHoldingLocks;
    out.RefusedUnlocks = faulty::RefusedUnlocks();
    out.NodeInfo = fake::FileBytes(NodeInfoPath).value_or("");
    out.ErrorLog = fake::FileBytes(ErrorLogPath).value_or("");
    out.Row22 = fake::RowText(21);  // the run's last line end scrolls the screen up by one row
    out.Injected = fault ? faulty::InjectedFailures(fault->Operation) : 0;
    out.Untrapped = faulty::UntrappedDeviceErrors();
    out.OpenFiles = fake::OpenFileCount();
    return out;
}

std::string RecordOf(const std::string& file, size_t index) { return file.substr(index * Record, Record); }

using Faults = std::vector<std::string>;

// The stretches of a node record that hold PANELSET's fields: the run
// writes each one's changed bytes in a write of its own.
struct Stretch {
    size_t First, Last;
};
const Stretch NodeStretches[] = {{11, 12}, {14, 65}, {126, 127}};

// Whether `part` is the new bytes up to some point and the old ones after.
bool NewUpToSomePoint(const std::string& part, const std::string& before, const std::string& updated) {
    size_t newBytes = 0;
    while (newBytes < part.size() && part[newBytes] == updated[newBytes]) ++newBytes;
    return part.compare(newBytes, std::string::npos, before, newBytes, std::string::npos) == 0;
}

// The node's record: each stretch of fields old or new, the host's bytes
// between them untouched.  A disk that takes only part of every write for
// good leaves the stretch it was writing new only up to where it stopped:
// no write in place can do better.
bool NodeRecordWhole(const std::string& now, const std::string& before, const std::string& updated, bool shortForGood) {
    std::string expected = before;
    for (const Stretch& s : NodeStretches) {
        const size_t length = s.Last - s.First + 1;
        const std::string part = now.substr(s.First, length), old = before.substr(s.First, length),
                          fresh = updated.substr(s.First, length);
        if (part != old && part != fresh && !(shortForGood && NewUpToSomePoint(part, old, fresh))) return false;
        expected.replace(s.First, length, part);
    }
    return now == expected;
}

// Record 0 and every other record old or new, the node's record old or new
// stretch by stretch; the node record never new while record 0 is old.
void CheckNodeInfo(const std::string& updated, const RunOutcome& run, int node, bool shortForGood, Faults& faults) {
    if (run.NodeInfo.size() != Before.size()) {
        faults.push_back("NODEINFO.DAT changed its length");
        return;
    }
    for (size_t index = 0; index * Record < Before.size(); ++index) {
        std::string now = RecordOf(run.NodeInfo, index), before = RecordOf(Before, index),
                    after = RecordOf(updated, index);
        bool whole = index == static_cast<size_t>(node + 1) ? NodeRecordWhole(now, before, after, shortForGood)
                                                            : now == before || now == after;
        if (!whole) faults.push_back("record " + std::to_string(index) + " is neither the old nor the new one");
    }
    // The display shows a node by its bit in record 0: a node put on it gets
    // the bit only once its record is whole, one taken off loses it first.
    bool nodeNew = RecordOf(run.NodeInfo, node + 1) != RecordOf(Before, node + 1);
    bool nodeWhole = RecordOf(run.NodeInfo, node + 1) == RecordOf(updated, node + 1);
    bool headerOld = RecordOf(run.NodeInfo, 0) == RecordOf(Before, 0);
    bool bitChanges = RecordOf(updated, 0) != RecordOf(Before, 0);
    bool putOn = (static_cast<uint8_t>(updated[fixtures::MapByteOffset(node)]) & fixtures::MapMask(node)) != 0;
    if (bitChanges && putOn && !headerOld && !nodeWhole)
        faults.push_back("record 0 shows the node before its record is written");
    if (bitChanges && !putOn && headerOld && nodeNew)
        faults.push_back("the node's record is changed while record 0 still shows it");
    if (run.ExitCode == 0 && run.NodeInfo != updated) faults.push_back("exit 0 without the whole update");
    if (run.ExitCode == 3 && run.NodeInfo != Before) faults.push_back("exit 3 yet NODEINFO.DAT changed");
}

// The fatal report: a complete log entry, and the ECode on row 22 when the
// entry carries one (the injected one, when the call reports its own).
void CheckFatalReport(const RunOutcome& run, std::optional<int16_t> injectedECode, Faults& faults) {
    const std::string hyphens = "-----------------------\r\n";
    size_t entry = run.ErrorLog.rfind("\r\n" + hyphens + "Error occurred at: ");
    if (entry == std::string::npos || run.ErrorLog.size() < hyphens.size() ||
        run.ErrorLog.compare(run.ErrorLog.size() - hyphens.size(), hyphens.size(), hyphens) != 0) {
        faults.push_back("no complete PANELSET.ERR entry");
        return;
    }
    size_t eCodeLine = run.ErrorLog.find(" ++ ECode: ", entry);
    if (eCodeLine == std::string::npos) {
        if (injectedECode) faults.push_back("no ECode logged");
        if (run.Row22.find(">>PLEASE WRITE DOWN THE ERROR INFORMATION<<") == std::string::npos)
            faults.push_back("no closing text on row 22");
        return;
    }
    int logged = std::stoi(run.ErrorLog.substr(eCodeLine + 11));
    if (injectedECode && logged != *injectedECode)
        faults.push_back("ECode " + std::to_string(logged) + " logged for an injected " +
                         std::to_string(*injectedECode));
    std::string shown = "ECode error: " + std::to_string(logged) + ", Element: 0";
    if (run.Row22.find(shown) == std::string::npos) faults.push_back("row 22 does not show \"" + shown + "\"");
}

struct Case {
    const Scenario& Where;
    const Target& Call;
    const FailureClass& Failure;
    bool Persistent;
    uint32_t Index;  // 1-based among the target's calls

    bool Retried() const { return Index <= Call.RetriedCalls; }
    // A short read is no error: it is how a file that ends early shows.
    bool IsFailure() const { return !IsShortTransfer(Failure.Result) || Call.Operation == Op::Write; }
    std::string Name() const {
        return std::string(Where.Name) + ": " + Call.Name + (Call.File[0] ? std::string(" of ") + Call.File : "") +
               " call " + std::to_string(Index) + ", " + Failure.Name + (Persistent ? " from then on" : " once");
    }
};

// DOS closes a process's handles when it ends, so a handle left open is
// harmless there, except while a run goes on opening more.  Two may be left
// open: one whose close DOS refused, and the error log's when DOS opened it
// while the trap recorded a device error, since the run ends right after.
bool MayLeaveAFileOpen(const Case& c) {
    bool afterSuccess = c.Failure.Result.Kind == faulty::FaultKind::DeviceErrorAfterSuccess;
    bool logOpen = std::string(c.Call.File) == "PANELSET.ERR" &&
                   (c.Call.Operation == Op::Open || c.Call.Operation == Op::Create);
    return c.Call.Operation == Op::Close || (afterSuccess && logOpen);
}

Faults CheckRun(const Case& c, const std::string& updated, const RunOutcome& run) {
    Faults faults;
    const bool shortForGood = IsShortTransfer(c.Failure.Result) && c.Persistent && c.Call.Operation == Op::Write;
    CheckNodeInfo(updated, run, c.Where.Node, shortForGood, faults);
    if (run.ExitCode != 0 && run.ExitCode != 1 && run.ExitCode != 3)
        faults.push_back("exit code " + std::to_string(run.ExitCode));
    if (run.ExitCode == 0 && !run.ErrorLog.empty()) faults.push_back("exit 0 with an error log entry");
    if (c.Call.TrapExpected && run.Untrapped != 0) faults.push_back("a device error reached DOS's own prompt");
    if (run.OpenFiles != 0 && !MayLeaveAFileOpen(c)) faults.push_back("a file stays open");
    if (run.ClosesHoldingLocks != 0 && run.RefusedUnlocks == 0)
        faults.push_back("NODEINFO.DAT closed with its records locked");
    bool ownECode = c.Call.ReportsItsECode && c.IsFailure() && (c.Persistent || !c.Retried());
    if (run.ExitCode == 1)
        CheckFatalReport(run, ownECode ? std::optional<int16_t>(c.Failure.ECode) : std::nullopt, faults);
    if (c.Retried() && !c.Persistent && run.ExitCode != 0 && !(run.ExitCode == 3 && !c.IsFailure()))
        faults.push_back("a single failure was not retried away (exit " + std::to_string(run.ExitCode) + ")");
    // A transfer held to one byte cuts nothing of a one-byte write (the map
    // byte, written last when a node is put on the display): the whole
    // update in place is the proof.
    bool cutNothing = IsShortTransfer(c.Failure.Result) && run.ExitCode == 0 && run.NodeInfo == updated;
    if (c.Retried() && c.Persistent && c.IsFailure() && !cutNothing) {
        if (run.ExitCode != 1) faults.push_back("a lasting failure did not end in the fatal path");
        if (run.Injected < 101) faults.push_back(std::to_string(run.Injected) + " attempts instead of 101");
    }
    return faults;
}

class FaultTable : public ::testing::TestWithParam<Target> {};

// Every call of the target, failed in turn with every failure class, once
// and for good, in both scenarios.
TEST_P(FaultTable, EveryCallFailedEndsCleanlyAndTearsNoRecord) {
    const Target& target = GetParam();
    int cases = 0;
    for (const Scenario& scenario : Scenarios) {
        RunOutcome clean = RunOnce(scenario, nullptr);
        ASSERT_EQ(clean.ExitCode, 0) << scenario.Name;
        ASSERT_NE(clean.NodeInfo, Before) << scenario.Name;
        for (const FailureClass& failure : Classes) {
            if (IsShortTransfer(failure.Result) && !target.Transfer) continue;
            ForEachCallFailed(target.Operation, target.File, failure.Result,
                              [&](const faulty::Fault& fault, bool persistent, uint32_t index) {
                                  RunOutcome run = RunOnce(scenario, &fault);
                                  if (run.Injected == 0) return false;
                                  ++cases;
                                  Case c{scenario, target, failure, persistent, index};
                                  for (const std::string& found : CheckRun(c, clean.NodeInfo, run))
                                      ADD_FAILURE() << c.Name() << ": " << found;
                                  return true;
                              });
        }
    }
    EXPECT_GT(cases, 0) << "the target's calls are no longer made";
}

std::string TargetName(const ::testing::TestParamInfo<Target>& info) {
    return TestNameOf(std::string(info.param.Name) + "_" + info.param.File);
}

INSTANTIATE_TEST_SUITE_P(Calls, FaultTable, ::testing::ValuesIn(Targets), TargetName);

// The error log is written only on the way out of a failed run, and failing
// to write it must not keep the run from ending, nor touch the host's files.
TEST(ErrorLogFaults, EveryCallOfTheLogFailedStillEndsTheRunAndLeavesNodeInfo) {
    const Scenario& scenario = Scenarios[0];
    const faulty::Fault openRefused{Op::Open, faulty::DosError(DosAccessDenied), 1, 0, "NODEINFO.DAT"};
    const Target logCalls[] = {
        {Op::Open, "open", "PANELSET.ERR", false, 0, false, true},
        {Op::Create, "create", "PANELSET.ERR", false, 0, false, true},
        {Op::Seek, "seek", "PANELSET.ERR", false, 0, false, true},
        {Op::Write, "write", "PANELSET.ERR", true, 0, false, true},
        {Op::Close, "close", "PANELSET.ERR", false, 0, false, true},
    };
    // The refused opens of NODEINFO.DAT count among the injected opens.
    RunOnce(scenario, nullptr, &openRefused);
    const uint32_t underlyingOpens = faulty::InjectedFailures(Op::Open);
    int cases = 0;
    for (const char* existingLog : {static_cast<const char*>(nullptr), "\r\nearlier entry\r\n"})
        for (const Target& target : logCalls)
            for (const FailureClass& failure : Classes) {
                if (IsShortTransfer(failure.Result) && !target.Transfer) continue;
                ForEachCallFailed(
                    target.Operation, target.File, failure.Result,
                    [&](const faulty::Fault& fault, bool persistent, uint32_t index) {
                        RunOutcome run = RunOnce(scenario, &fault, &openRefused, existingLog);
                        if (target.Operation == Op::Open) run.Injected -= underlyingOpens;
                        if (run.Injected == 0) return false;
                        if (index > 40) {
                            ADD_FAILURE() << Case{scenario, target, failure, persistent, index}.Name()
                                          << ": the run keeps making this call";
                            return false;
                        }
                        ++cases;
                        Case c{scenario, target, failure, persistent, index};
                        std::string name = c.Name() + (existingLog ? " (log exists)" : " (no log yet)");
                        EXPECT_EQ(run.ExitCode, 1) << name;
                        EXPECT_EQ(run.NodeInfo, Before) << name;
                        EXPECT_EQ(run.Untrapped, 0u) << name << ": a device error reached DOS's own prompt";
                        if (!MayLeaveAFileOpen(c)) {
                            EXPECT_EQ(run.OpenFiles, 0) << name << ": a file stays open";
                        }
                        EXPECT_EQ(run.ClosesHoldingLocks, 0) << name << ": a file closed with its records locked";
                        if (existingLog) {
                            EXPECT_EQ(run.ErrorLog.rfind(existingLog, 0), 0u) << name << ": the earlier log is lost";
                        }
                        return true;
                    });
            }
    EXPECT_GT(cases, 20) << "the log's calls are no longer made";
}

}  // namespace
}  // namespace panelset
