// NODEINFO.DAT: the record codecs, the change rules, the EXISTING and
// REVISED columns, what is written (and what is not), and the retry rule.
#include <map>
#include <vector>

#include "driver/command_line.h"
#include "driver/main_sequence.h"
#include "errors/fatal_error.h"
#include "nodefile/node_layout.h"
#include "nodefile/node_update.h"
#include "platform/faulty/faulty_platform.h"
#include "screen/screen_helpers.h"
#include "tools/bbs_fixtures.h"
#include "unit_support.h"

namespace panelset {
namespace {

using namespace fake;
using fixtures::NodeInfoPlan;
using fixtures::NodePlan;

constexpr const char* NodeInfoName = "C:\\WC\\NODEINFO.DAT";

TEST(NodeLayoutTest, RecordAndMapPositions) {
    struct Case {
        int16_t Node;
        uint32_t Offset;
        uint16_t MapIndex;
        uint8_t Mask;
    };
    const Case cases[] = {{0, 241, 0, 1}, {7, 1928, 0, 128}, {8, 2169, 1, 1}, {250, 60491, 31, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(RecordOffset(c.Node), c.Offset) << c.Node;
        EXPECT_EQ(MapByteIndex(c.Node), c.MapIndex) << c.Node;
        EXPECT_EQ(MapMask(c.Node), c.Mask) << c.Node;
    }
}

TEST(NodeLayoutTest, DecodingCapsTheTextsAtTheirSlotsAndReadsTheBaudUnsigned) {
    struct Case {
        uint8_t UserLength, FromLength, BaudLow, BaudHigh;
        size_t User, From;
        uint16_t Baud;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {10, 3, 128, 37, 10, 3, 9600},
        {25, 25, 0, 150, 25, 25, 38400},
        {26, 255, 255, 255, 25, 25, 65535},
    };
    for (const Case& c : cases) {
        RecordImage record;
        for (int i = 0; i < RecordSize; ++i) record[i] = static_cast<uint8_t>('a' + i % 26);
        record[14] = c.UserLength;
        record[40] = c.FromLength;
        record[126] = c.BaudLow;
        record[127] = c.BaudHigh;
        record[11] = 200;
        record[12] = 7;
        NodeFields fields{};
        DecodeNodeRecord(record, fields);
        EXPECT_EQ(fields.User.View(), std::string_view(reinterpret_cast<char*>(record + 15), c.User));
        EXPECT_EQ(fields.From.View(), std::string_view(reinterpret_cast<char*>(record + 41), c.From));
        EXPECT_EQ(fields.Baud, c.Baud);
        EXPECT_EQ(fields.Operation, 200);
        EXPECT_EQ(fields.Status, 7);
    }
}

TEST(NodeLayoutTest, EncodingCutsTheTextsAndLeavesTheRestOfTheSlot) {
    RecordImage record;
    for (int i = 0; i < RecordSize; ++i) record[i] = static_cast<uint8_t>(i);
    RecordImage before;
    std::copy(record, record + RecordSize, before);
    EncodeUser(record, "ab");
    EXPECT_EQ(record[14], 2);
    EXPECT_EQ(record[15], 'a');
    EXPECT_EQ(record[16], 'b');
    for (int i = 17; i < 40; ++i) EXPECT_EQ(record[i], before[i]) << i;
    EncodeUser(record, std::string(30, 'u'));
    EXPECT_EQ(record[14], 25);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 15), 25), std::string(25, 'u'));
    EncodeFrom(record, std::string(30, 'f'));
    EXPECT_EQ(record[40], 22);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 41), 22), std::string(22, 'f'));
    EXPECT_EQ(record[63], before[63]);
    EncodeFrom(record, "");
    EXPECT_EQ(record[40], 0);
    EXPECT_EQ(record[41], 'f');
    EncodeBaud(record, 38400);
    EXPECT_EQ(record[126], 0);
    EXPECT_EQ(record[127], 150);
    EncodeOperation(record, 3);
    EncodeStatus(record, 6);
    EXPECT_EQ(record[11], 3);
    EXPECT_EQ(record[12], 6);
    for (int i : {0, 10, 13, 66, 125, 128, 240}) EXPECT_EQ(record[i], before[i]) << i;
}

std::string ToString(const fixtures::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
fixtures::Bytes ToBytes(const std::string& text) { return fixtures::Bytes(text.begin(), text.end()); }

// The byte ranges written into NODEINFO.DAT, in order, as "M" for the
// node's map byte in record 0 and "first-last" (or one offset) within the
// node's record: a layer over the table in force that follows each handle's
// position.
class WriteLog {
public:
    static void Install(int node) {
        Inner() = Platform;
        Node() = node;
        Spans().clear();
        static PlatformOps table;
        table = *Platform;
        table.SeekFile = [](uint16_t handle, uint8_t method, int32_t offset, uint32_t* position) {
            uint16_t error = Inner()->SeekFile(handle, method, offset, position);
            if (error == DosSuccess) At()[handle] = *position;
            return error;
        };
        table.ReadFile = [](uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
            uint16_t error = Inner()->ReadFile(handle, buffer, count, done);
            if (error == DosSuccess) At()[handle] += *done;
            return error;
        };
        table.WriteFile = [](uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
            uint16_t error = Inner()->WriteFile(handle, buffer, count, done);
            if (error == DosSuccess && *done > 0) Note(At()[handle], *done);
            if (error == DosSuccess) At()[handle] += *done;
            return error;
        };
        Platform = &table;
    }
    static std::string Written() {
        std::string all;
        for (const std::string& span : Spans()) all += (all.empty() ? "" : " ") + span;
        return all;
    }

private:
    static void Note(uint32_t position, uint16_t count) {
        const uint32_t record = fixtures::NodeRecordOffset(Node());
        if (position == fixtures::MapByteOffset(Node()) && count == 1) return Spans().push_back("M");
        if (position < record)
            return Spans().push_back("record 0 at " + std::to_string(position) + "+" + std::to_string(count));
        const uint32_t first = position - record, last = first + count - 1;
        Spans().push_back(first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last));
    }
    static const PlatformOps*& Inner() {
        static const PlatformOps* inner;
        return inner;
    }
    static int& Node() {
        static int node;
        return node;
    }
    static std::map<uint16_t, uint32_t>& At() {
        static std::map<uint16_t, uint32_t> at;
        return at;
    }
    static std::vector<std::string>& Spans() {
        static std::vector<std::string> spans;
        return spans;
    }
};

class NodeRecordTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        StartUp();
        Host = NodeInfoPlan{};
        Host.Nodes.resize(6);
        Host.Nodes[3] = NodePlan{true, 3, 2, "OLD USER", -1, "OLDTOWN", -1, 9600};
        Host.Nodes[5] = NodePlan{false, 1, 4, "SOMEONE", -1, "SOMEWHERE", -1, 38400};
        faulty::InstallOver(FakeOps());
    }
    void WriteNodeInfo() {
        Before = fixtures::BuildNodeInfo(Host);
        PutFile(NodeInfoName, ToString(Before));
    }
    // The read and the update as the main sequence makes them; -1 when they
    // returned, else the exit code of the run they ended.
    int Update(const std::string& tail) {
        SetCommandTail(tail);
        return ExitCodeOf([] {
                   ParseCommandLine();
                   State.NodeInfoPath.Assign(NodeInfoName);
                   ReadNodeRecord(State.Request);
                   if (!State.NodeNotInitialised) UpdateNodeRecord(State.Request);
               })
            .value_or(-1);
    }
    fixtures::Bytes After() { return ToBytes(FileBytes(NodeInfoName).value_or("")); }
    uint32_t Writes() { return faulty::Calls(faulty::Op::Write); }

    NodeInfoPlan Host;
    fixtures::Bytes Before;
};

TEST_F(NodeRecordTest, TheExistingAndRevisedColumnsStandSideBySide) {
    WriteNodeInfo();
    FillScreen('.', 0);
    ASSERT_EQ(Update("/N=3 /B=14400 /U=New Name /F=There /O=1 /S=3"), -1);
    EXPECT_EQ(RowText(8, 10, 59), "  EXISTING RECORD                   REVISED RECORD");
    EXPECT_EQ(RowText(8, 9, 9) + RowText(8, 60, 60), "..");
    EXPECT_EQ(RowText(9, 10, 62), "===================               ===================");
    struct Row {
        int Number;
        const char* Existing;
        const char* Revised;
    };
    const Row rows[] = {
        {11, "Node: 3 ", "Node: 3 "},
        {13, "Baud: 9600 ", "Baud: 14400 "},
        {15, "User: OLD USER", "User: NEW NAME"},
        {17, "From: OLDTOWN", "From: THERE"},
        {19, "NoOp: Online", "NoOp: Waiting for Calls"},
        {21, "Stat: Entering a Message", "Stat: None"},
    };
    for (const Row& row : rows) {
        std::string existing = row.Existing, revised = row.Revised;
        EXPECT_EQ(RowText(row.Number, 10, 9 + existing.size()), existing) << row.Number;
        EXPECT_EQ(RowText(row.Number, 45, 44 + revised.size()), revised) << row.Number;
        EXPECT_EQ(RowText(row.Number, 10 + existing.size(), 10 + existing.size()), ".") << row.Number;
        EXPECT_EQ(RowText(row.Number, 45 + revised.size(), 45 + revised.size()), ".") << row.Number;
    }
    for (int row : {10, 12, 14, 16, 18, 20, 22}) EXPECT_EQ(RowText(row), Repeat('.', 80)) << row;
}

TEST_F(NodeRecordTest, TheRevisedColumnShowsTheCutTextsAndWhatWasKept) {
    WriteNodeInfo();
    FillScreen('.', 0);
    std::string user(40, 'U'), from(30, 'F');
    ASSERT_EQ(Update("/N=3 /U=" + user + " /F=" + from), -1);
    const std::pair<int, std::string> rows[] = {
        {13, "Baud: 9600 "},  {15, "User: " + user.substr(0, 25)}, {17, "From: " + from.substr(0, 22)},
        {19, "NoOp: Online"}, {21, "Stat: Entering a Message"},
    };
    for (const auto& [row, text] : rows) EXPECT_EQ(RowText(row, 45, 45 + text.size()), text + ".") << row;
}

TEST_F(NodeRecordTest, QuietModeShowsNothingAndWritesTheSame) {
    WriteNodeInfo();
    FillScreen('.', 0);
    ASSERT_EQ(Update("/N=3 /U=Quiet One /Q"), -1);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(row), Repeat('.', 80)) << row;
    EXPECT_EQ(fixtures::DecodeNode(After(), 3).User, "QUIET ONE");
}

TEST_F(NodeRecordTest, ChangeRules) {
    struct Case {
        const char* Tail;
        int Node;  // as the tail names it
        uint8_t Operation, Status;
        const char* User;
        uint8_t UserLengthByte;
        const char* From;
        uint16_t Baud;
        bool Active;
        // What is written, in order: the map byte ("M") when the bit
        // changes, and in the node's record, per stretch of PANELSET's
        // fields, the bytes from the first changed one to the last: nothing
        // the run does not change, so that a host node writing meanwhile
        // without locks loses nothing.  The texts and the baud go before
        // the activity; a node put on the display gets its bit last, one
        // taken off loses it first.
        const char* Written;
    };
    const Case cases[] = {
        {"/N=3", 3, 3, 2, "OLD USER", 8, "OLDTOWN", 9600, true, ""},
        {"/N=3 /O=3", 3, 3, 2, "OLD USER", 8, "OLDTOWN", 9600, true, ""},
        {"/N=3 /S=5", 3, 3, 5, "OLD USER", 8, "OLDTOWN", 9600, true, "12"},
        {"/N=3 /O=3 /S=2", 3, 3, 2, "OLD USER", 8, "OLDTOWN", 9600, true, ""},
        {"/N=3 /O=1 /S=2", 3, 1, 0, "OLD USER", 8, "OLDTOWN", 9600, true, "11-12"},
        {"/N=5", 5, 1, 0, "SOMEONE", 7, "SOMEWHERE", 38400, true, "12 M"},
        {"/N=5 /O=3", 5, 3, 4, "SOMEONE", 7, "SOMEWHERE", 38400, true, "11 M"},
        {"/N=5 /U=NEW /O=3", 5, 3, 4, "NEW", 3, "SOMEWHERE", 38400, true, "14-17 11 M"},
        {"/N=3 /D", 3, 0, 0, "", 0, "", 0, false, "M 14-40 126-127 11-12"},
        {"/N=5 /D", 5, 0, 0, "", 0, "", 0, false, "14-40 127 11-12"},
        {"/N=3 /D /B=2400 /U=X /F=Y /O=3 /S=3", 3, 0, 0, "", 0, "", 0, false, "M 14-40 126-127 11-12"},
        {"/N=3 /U=NEW /O=1", 3, 1, 0, "NEW", 3, "OLDTOWN", 9600, true, "14-17 11-12"},
        {"/N=3 /U=", 3, 3, 2, "", 0, "OLDTOWN", 9600, true, "14"},
        {"/N=3 /U=AB", 3, 3, 2, "AB", 2, "OLDTOWN", 9600, true, "14-16"},
        {"/N=3 /U=ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN", 3, 3, 2, "ABCDEFGHIJKLMNOPQRSTUVWXY", 25, "OLDTOWN", 9600,
         true, "14-39"},
        {"/N=3 /F=ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", 3, 3, 2, "OLD USER", 8, "ABCDEFGHIJKLMNOPQRSTUV", 9600, true,
         "40-62"},
        {"/N=3 /B=57600", 3, 3, 2, "OLD USER", 8, "OLDTOWN", 57600, true, "126-127"},
        {"/N=3 /B=0", 3, 3, 2, "OLD USER", 8, "OLDTOWN", 0, true, "126-127"},
        {"/N=3 /B=115200", 3, 3, 2, "OLD USER", 8, "OLDTOWN", 57600, true, "126-127"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tail);
        SetUp();
        WriteNodeInfo();
        WriteLog::Install(c.Node);
        ASSERT_EQ(Update(c.Tail), -1);
        fixtures::Bytes after = After();
        const int node = c.Node;
        fixtures::DecodedNode decoded = fixtures::DecodeNode(after, node);
        EXPECT_EQ(decoded.Operation, c.Operation);
        EXPECT_EQ(decoded.Status, c.Status);
        EXPECT_EQ(decoded.User, c.User);
        EXPECT_EQ(decoded.UserLengthByte, c.UserLengthByte);
        EXPECT_EQ(decoded.From, c.From);
        EXPECT_EQ(decoded.Baud, c.Baud);
        EXPECT_EQ(fixtures::NodeActive(after, node), c.Active);
        EXPECT_EQ(WriteLog::Written(), c.Written);
        // Nothing outside the node's bit and the node's five fields moves.
        size_t record = fixtures::NodeRecordOffset(node);
        for (size_t offset : fixtures::DifferingOffsets(Before, after)) {
            bool mapBit = offset == fixtures::MapByteOffset(node);
            bool field = offset >= record && offset < record + 241 && fixtures::IsNodeFieldOffset(offset - record);
            EXPECT_TRUE(mapBit || field) << "byte " << offset << " changed";
        }
        if (fixtures::NodeActive(Before, node) != c.Active) {
            EXPECT_EQ(after[fixtures::MapByteOffset(node)] ^ Before[fixtures::MapByteOffset(node)],
                      fixtures::MapMask(node));
        }
    }
}

TEST_F(NodeRecordTest, DeactivationShowsAnEmptyRevisedRecord) {
    WriteNodeInfo();
    ASSERT_EQ(Update("/N=3 /D /B=2400 /U=X /F=Y /O=3 /S=3"), -1);
    EXPECT_EQ(RowText(13, 45, 52), "Baud: 0 ");
    EXPECT_EQ(RowText(15, 45, 51), "User:  ");
    EXPECT_EQ(RowText(17, 45, 51), "From:  ");
    EXPECT_EQ(RowText(19, 45, 62), "NoOp: Node is Down");
    EXPECT_EQ(RowText(21, 45, 55), "Stat: None ");
    // The texts' bytes stay; only their lengths go to 0.
    fixtures::Bytes after = After();
    size_t record = fixtures::NodeRecordOffset(3);
    EXPECT_EQ(after[record + 15], 'O');
}

TEST_F(NodeRecordTest, ShownBaudIsTheRequestedValueAndAnExistingHighBaudIsNotNegative) {
    Host.Nodes[3].Baud = 38400;
    WriteNodeInfo();
    ASSERT_EQ(Update("/N=3 /B=-300"), -1);
    EXPECT_EQ(RowText(13, 10, 21), "Baud: 38400 ");
    EXPECT_EQ(RowText(13, 45, 54), "Baud:-300 ");  // a minus sign instead of the blank
    EXPECT_EQ(fixtures::DecodeNode(After(), 3).Baud, 65236);
}

TEST_F(NodeRecordTest, ANodeWhoseRecordIsNotWhollyInTheFileIsNotInitialised) {
    struct Case {
        const char* Tail;
        size_t Length;
        bool Initialised;
    };
    const Case cases[] = {
        {"/N=4", 241 * 6 - 1, false}, {"/N=4", 241 * 6, true},  {"/N=0", 240, false},
        {"/N=0", 0, false},           {"/N=250", 60731, false}, {"/N=250", 60732, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Tail << " in " << c.Length << " bytes");
        SetUp();
        Host.Nodes.resize(251);
        Host.Length = c.Length;
        WriteNodeInfo();
        FillScreen('.', 0);
        ASSERT_EQ(Update(c.Tail), -1);
        EXPECT_EQ(State.NodeNotInitialised, c.Initialised ? false : true);
        EXPECT_EQ(Writes(), c.Initialised ? 1u : 0u);  // the bit of an inactive node with nothing else to change
        if (!c.Initialised) {
            EXPECT_EQ(After(), Before);
            EXPECT_EQ(RowText(8), Repeat('.', 80));
        }
    }
    EXPECT_TRUE(fixtures::NodeActive(After(), 250));
    EXPECT_EQ(fixtures::MapByteOffset(250), 37u);
}

TEST_F(NodeRecordTest, CodesBeyondTheTablesAreShownWithoutReadingPastThem) {
    Host.Nodes[3].Operation = 200;
    Host.Nodes[3].Status = 7;
    WriteNodeInfo();
    ASSERT_EQ(Update("/N=3 /S=1"), -1);
    EXPECT_EQ(RowText(19, 10, 15), "NoOp: ");
    EXPECT_EQ(fixtures::DecodeNode(After(), 3).Operation, 200);
    EXPECT_EQ(fixtures::DecodeNode(After(), 3).Status, 0);  // not online: forced to 0
}

// The retry rule: a refused call is repeated at once, up to 100 times.
TEST_F(NodeRecordTest, HundredFailuresInARowAreAbsorbedAndTheHundredAndFirstIsFatal) {
    struct Case {
        const char* Name;
        faulty::Op Op;
        uint32_t After;
        uint32_t Failures;
        uint16_t Dos;
        int Exit;
        int16_t ECode;
    };
    const Case cases[] = {
        {"open, 100", faulty::Op::Open, 0, 100, DosSharingViolation, -1, 0},
        {"open, 101", faulty::Op::Open, 0, 101, DosSharingViolation, ExitFatalError, 288},
        {"open not found, 101", faulty::Op::Open, 0, 101, DosFileNotFound, ExitFatalError, 258},
        {"first read, 100", faulty::Op::Read, 0, 100, DosLockViolation, -1, 0},
        {"first read, 101", faulty::Op::Read, 0, 101, DosLockViolation, ExitFatalError, 289},
        {"node read, 101", faulty::Op::Read, 1, 101, DosAccessDenied, ExitFatalError, 261},
        {"first write, 100", faulty::Op::Write, 0, 100, DosLockViolation, -1, 0},
        {"first write, 101", faulty::Op::Write, 0, 101, DosLockViolation, ExitFatalError, 289},
        {"map byte write, 101", faulty::Op::Write, 1, 101, DosAccessDenied, ExitFatalError, 261},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        WriteNodeInfo();
        faulty::AddFault({c.Op, faulty::DosError(c.Dos), c.After + 1, c.Failures, "NODEINFO.DAT"});
        ASSERT_EQ(Update("/N=5 /U=Retried"), c.Exit);
        if (c.Exit == -1) {
            EXPECT_EQ(fixtures::DecodeNode(After(), 5).User, "RETRIED");
            EXPECT_TRUE(fixtures::NodeActive(After(), 5));
            continue;
        }
        EXPECT_EQ(ECodeOf(State.CallFailure), c.ECode);
        EXPECT_EQ(faulty::InjectedFailures(c.Op), 101u);
        EXPECT_EQ(RowText(21, 2, 78),
                  CentredInside("ECode error:" + std::string(" ") + std::to_string(c.ECode) + ", Element: 0"));
        EXPECT_EQ(OpenFileCount(), 0);  // the end closes NODEINFO.DAT
        // The node's text goes first and its map byte last: a run that
        // fails in between leaves it off the display.
        bool textWritten = c.Op == faulty::Op::Write && c.After == 1;
        EXPECT_FALSE(fixtures::NodeActive(After(), 5));
        EXPECT_EQ(fixtures::DecodeNode(After(), 5).User, textWritten ? "RETRIED" : "SOMEONE");
    }
}

TEST_F(NodeRecordTest, TheRetryCountStartsAgainForEachCall) {
    WriteNodeInfo();
    SetTime(23, 59, 58, 0);  // the waits between the retries run through midnight
    faulty::FailNextCalls(faulty::Op::Open, 100, faulty::DosError(DosSharingViolation), "NODEINFO.DAT");
    faulty::FailNextCalls(faulty::Op::Read, 100, faulty::DosError(DosLockViolation), "NODEINFO.DAT");
    faulty::AddFault({faulty::Op::Read, faulty::DosError(DosLockViolation), 102, 100, "NODEINFO.DAT"});
    faulty::FailNextCalls(faulty::Op::Write, 100, faulty::DeviceError(DeviceNotReady), "NODEINFO.DAT");
    ASSERT_EQ(Update("/N=5 /U=Patient"), -1);
    EXPECT_EQ(fixtures::DecodeNode(After(), 5).User, "PATIENT");
    EXPECT_EQ(faulty::UntrappedDeviceErrors(), 0u);
    // A few seconds of waiting in all, not a day for the wait that crossed midnight.
    EXPECT_GT(TimeInHundredths(), 0u);
    EXPECT_LT(TimeInHundredths(), 30 * 100u);
}

// A disk that takes only part of the bytes has not stored them: the write
// is repeated like any refused call, never taken for done.  (Node 3's one
// write is its user text's six bytes.)
TEST_F(NodeRecordTest, AShortWriteIsRetriedAndNeverTakenForSuccess) {
    struct Case {
        uint32_t Shortfalls;
        int Exit;
    };
    for (const Case& c : {Case{1, -1}, Case{101, ExitFatalError}}) {
        SCOPED_TRACE(c.Shortfalls);
        SetUp();
        WriteNodeInfo();
        faulty::AddFault({faulty::Op::Write, faulty::ShortTransfer(3), 1, c.Shortfalls, "NODEINFO.DAT"});
        ASSERT_EQ(Update("/N=3 /U=Whole"), c.Exit);
        if (c.Exit == -1) {
            EXPECT_EQ(fixtures::DecodeNode(After(), 3).User, "WHOLE");
        } else {
            EXPECT_NE(ECodeOf(State.CallFailure), 0);
        }
    }
}

// The host's nodes write NODEINFO.DAT while PANELSET runs.  What they
// change between PANELSET's read and its write must survive the write:
// another node's bit in record 0, and fields of this record the request
// does not give.
TEST_F(NodeRecordTest, WhatTheHostWritesMeanwhileIsKept) {
    WriteNodeInfo();
    faulty::OnCall(
        faulty::Op::Lock, 1,
        [] {
            std::string bytes = FileBytes(NodeInfoName).value();
            bytes[fixtures::MapByteOffset(2)] |= fixtures::MapMask(2);
            size_t record = fixtures::NodeRecordOffset(3);
            bytes[record + 40] = 8;
            bytes.replace(record + 41, 8, "HOSTTOWN");
            PutFile(NodeInfoName, bytes);
        },
        "NODEINFO.DAT");
    ASSERT_EQ(Update("/N=3 /U=New"), -1);
    fixtures::Bytes after = After();
    EXPECT_TRUE(fixtures::NodeActive(after, 2));
    EXPECT_EQ(fixtures::DecodeNode(after, 3).User, "NEW");
    EXPECT_EQ(fixtures::DecodeNode(after, 3).From, "HOSTTOWN");
}

// Another run (or a host node) changes the node's operation and status
// after PANELSET's first reading, while PANELSET waits for the locks.  The
// rule that only an Online node keeps a status is decided on what was read
// under the locks, in both directions; the REVISED column is drawn again
// to say what the record got.
TEST_F(NodeRecordTest, TheStatusRuleIsDecidedOnTheRecordReadUnderTheLocks) {
    struct Case {
        const char* Name;
        int Node;
        const char* Tail;
        uint8_t OperationMeanwhile, StatusMeanwhile;
        uint8_t Operation, Status;  // what the record must hold afterwards
        const char* RevisedStatus;  // row 21 from column 45, up to column 78
    };
    const Case cases[] = {
        // Node 5 is Waiting for Calls when first read; it goes Online in a Door.
        {"a user text keeps a status set meanwhile", 5, "/N=5 /U=Kept", 3, 3, 3, 3, "Stat: In a Door"},
        // Node 3 is Online when first read; it goes back to Waiting for Calls.
        {"a status is not stored on a node no longer online", 3, "/N=3 /S=5", 1, 0, 1, 0, "Stat: None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        WriteNodeInfo();
        FillScreen('.', 0);
        faulty::OnCall(
            faulty::Op::Lock, 1,
            [&] {
                std::string bytes = FileBytes(NodeInfoName).value();
                const size_t record = fixtures::NodeRecordOffset(c.Node);
                bytes[record + 11] = static_cast<char>(c.OperationMeanwhile);
                bytes[record + 12] = static_cast<char>(c.StatusMeanwhile);
                PutFile(NodeInfoName, bytes);
            },
            "NODEINFO.DAT");
        ASSERT_EQ(Update(c.Tail), -1);
        const fixtures::DecodedNode after = fixtures::DecodeNode(After(), c.Node);
        EXPECT_EQ(after.Operation, c.Operation);
        EXPECT_EQ(after.Status, c.Status);
        std::string revised = c.RevisedStatus;
        EXPECT_EQ(RowText(21, 45, 78), revised + std::string(34 - revised.size(), ' '));
    }
}

// A host tool puts a new NODEINFO.DAT in place of the one PANELSET holds
// open (or removes it) while PANELSET waits for its locks: what PANELSET
// writes then lands in a file nobody reads.  The request goes to the file
// that is there now; with none there, the run fails saying so.
TEST_F(NodeRecordTest, AFileReplacedDuringTheUpdateGetsTheRequestOrTheRunFails) {
    struct Case {
        const char* Name;
        bool PutBack;  // a replacement stands where the file was
        int Exit;
    };
    for (const Case& c : {Case{"renamed over", true, -1}, Case{"removed", false, ExitFatalError}}) {
        SCOPED_TRACE(c.Name);
        SetUp();
        WriteNodeInfo();
        NodeInfoPlan replacement = Host;
        replacement.Nodes[3].From = "NEW FILE";
        const fixtures::Bytes replaced = fixtures::BuildNodeInfo(replacement);
        faulty::OnCall(
            faulty::Op::Lock, 1,
            [&] {
                RemoveFile(NodeInfoName);
                if (c.PutBack) PutFile(NodeInfoName, ToString(replaced));
            },
            "NODEINFO.DAT");
        ASSERT_EQ(Update("/N=3 /U=Followed"), c.Exit);
        if (c.PutBack) {
            fixtures::DecodedNode node = fixtures::DecodeNode(After(), 3);
            EXPECT_EQ(node.User, "FOLLOWED");
            EXPECT_EQ(node.From, "NEW FILE") << "the replacement's own fields stay";
            EXPECT_EQ(OpenFileCount(), 1);  // the replacement, for the main sequence to close
            continue;
        }
        EXPECT_EQ(ECodeOf(State.CallFailure), 256 + DosFileNotFound);
        EXPECT_EQ(State.ErrorText.View(), "NODEINFO.DAT was replaced or removed during the update");
        EXPECT_EQ(RowText(19, 2, 78), CentredInside("NODEINFO.DAT was replaced or removed during the update"));
    }
}

TEST_F(NodeRecordTest, ARecordTheHostRemovedMeanwhileIsNotWritten) {
    WriteNodeInfo();
    std::string shortened = ToString(Before).substr(0, 241 * 4);
    faulty::OnCall(
        faulty::Op::Lock, 1, [&] { PutFile(NodeInfoName, shortened); }, "NODEINFO.DAT");
    ASSERT_EQ(Update("/N=3 /U=New"), -1);
    EXPECT_EQ(State.NodeNotInitialised, true);
    EXPECT_EQ(FileBytes(NodeInfoName), shortened);
}

TEST_F(NodeRecordTest, TheRecordsAreUnlockedAfterTheWriteAndDosWithoutShareIsUpdatedToo) {
    WriteNodeInfo();
    ASSERT_EQ(Update("/N=3 /U=Locked"), -1);
    uint16_t other = 0;
    ASSERT_EQ(Platform->OpenFile(NodeInfoName, 66, &other), DosSuccess);
    EXPECT_EQ(Platform->LockRegion(other, 0, 241 * 6, true), DosSuccess);
    EXPECT_EQ(Platform->LockRegion(other, 0, 241 * 6, false), DosSuccess);
    Platform->CloseFile(other);

    SetUp();
    SetShareLoaded(false);
    WriteNodeInfo();
    ASSERT_EQ(Update("/N=3 /U=Unlocked"), -1);
    EXPECT_EQ(fixtures::DecodeNode(After(), 3).User, "UNLOCKED");
}

TEST_F(NodeRecordTest, ARecordTheHostKeepsLockedEndsInTheFatalPathUnchanged) {
    WriteNodeInfo();
    LockRangeElsewhere(NodeInfoName, fixtures::NodeRecordOffset(3), 241);
    ASSERT_EQ(Update("/N=3 /U=Blocked"), ExitFatalError);
    EXPECT_EQ(ECodeOf(State.CallFailure), 256 + DosLockViolation);
    EXPECT_EQ(After(), Before);
}

// A host tells the end of the critical section by the unlock that follows
// the locks, so every record asked for is let go before the close, also one
// whose lock was never granted.
TEST_F(NodeRecordTest, ALockRefusedToTheEndIsLetGoBeforeTheClose) {
    struct Case {
        const char* HeldElsewhere;
        std::size_t Offset;
        uint32_t LockCalls;
    };  // on NODEINFO.DAT
    const Case cases[] = {
        {"record 0", 0, 101 + 1},                                           // 101 refusals, 1 unlock
        {"the node's record", fixtures::NodeRecordOffset(3), 1 + 101 + 2},  // record 0 first, 2 unlocks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.HeldElsewhere);
        SetUp();
        WriteNodeInfo();
        // Another node takes the record between PANELSET's first read and its locks.
        faulty::OnCall(
            faulty::Op::Lock, 1, [&] { LockRangeElsewhere(NodeInfoName, c.Offset, 241); }, "NODEINFO.DAT");
        bool lastCallMade = false, oneMore = false;
        faulty::OnCall(
            faulty::Op::Lock, c.LockCalls, [&] { lastCallMade = true; }, "NODEINFO.DAT");
        faulty::OnCall(
            faulty::Op::Lock, c.LockCalls + 1, [&] { oneMore = true; }, "NODEINFO.DAT");
        ASSERT_EQ(ExitCodeOf([&] {
                      SetCommandTail("/N=3 /U=Blocked");
                      ParseCommandLine();
                      State.NodeInfoPath.Assign(NodeInfoName);
                      ReadNodeRecord(State.Request);
                      UpdateNodeRecord(State.Request);
                  }),
                  ExitFatalError);
        EXPECT_TRUE(lastCallMade);
        EXPECT_FALSE(oneMore);
        EXPECT_EQ(OpenFileCount(), 0);
    }
}

TEST_F(NodeRecordTest, TheFileIsOpenedForReadingAndWritingSharedUnderDosThree) {
    WriteNodeInfo();
    ASSERT_EQ(Update("/N=3"), -1);
    EXPECT_EQ(OpenModes(), std::vector<uint8_t>{66});
    SetUp();
    SetDosVersion(2, 11);
    StartUp();
    WriteNodeInfo();
    ASSERT_EQ(Update("/N=3"), -1);
    EXPECT_EQ(OpenModes(), std::vector<uint8_t>{2});
}

}  // namespace
}  // namespace panelset
