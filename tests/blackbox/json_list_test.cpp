// The node list as JSON, PANELSET /L /J: one plain-ASCII document that
// Python's json module and jq read back to the characters the host shows,
// the same records as the table, and nothing on standard output that a
// script did not ask for.
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/blackbox/host.h"
#include "tests/support/json_decode.h"

namespace panelset::blackbox {
namespace {

using jsontest::Decoded;

// Every text byte that needs care: code page 437 accents, the two that JSON
// escapes, control bytes (NUL, ESC, DEL), byte 255 and texts at full width;
// codes without a name.
NodeInfoPlan EscapedNodes() {
    NodeInfoPlan plan;
    plan.Nodes = {
        {true, 3, 5, "Jos\x82 \x84\x94\x81 \"Q\" C:\\BBS\x01\x1b\x7f\xff", -1,
         std::string("Caf\x82 \"\\\" \0\x1f\xe1\xfe AB", 16), 25, 65535},
        {false, 9, 7, "ABCDEFGHIJKLMNOPQRSTUVWXY", 40, "0123456789012345678901234", -1, 0},
        {true, 255, 255, "", -1, "", -1, 300},
    };
    plan.Nodes[0].User.resize(25, 'u');  // full width: the last 2 bytes
    plan.Nodes[0].From.resize(25, 'f');  // 3 bytes beyond what is listed
    return plan;
}

// The projection of tests/support/json_decode.h for EscapedNodes, as UTF-8.
const std::string EscapedDecoded =
    "Sample Wildcat! BBS\n"
    "0|true|65535|Jos\u00e9 \u00e4\u00f6\u00fc \"Q\" C:\\BBS\x01\x1b\x7f\u00a0uu|"
    "Caf\u00e9 \"\\\" " +
    std::string(1, '\0') +
    "\x1f\u00df\u25a0 ABffffff|3|Online|5|In Personal Chat\n"
    "1|false|0|ABCDEFGHIJKLMNOPQRSTUVWXY|0123456789012345678901|9|null|7|null\n"
    "2|true|300|||255|null|255|null\n";

// The document itself, byte for byte: the escapes are upper-case \u
// escapes, one object per line.
const std::string EscapedDocument =
    "{\"heading\":\"Sample Wildcat! BBS\",\"nodes\":[\n"
    "{\"node\":0,\"on_display\":true,\"baud\":65535,"
    "\"user\":\"Jos\\u00E9 \\u00E4\\u00F6\\u00FC \\\"Q\\\" C:\\\\BBS\\u0001\\u001B\\u007F\\u00A0uu\","
    "\"from\":\"Caf\\u00E9 \\\"\\\\\\\" \\u0000\\u001F\\u00DF\\u25A0 ABffffff\","
    "\"operation\":3,\"operation_name\":\"Online\",\"status\":5,\"status_name\":\"In Personal Chat\"},\n"
    "{\"node\":1,\"on_display\":false,\"baud\":0,\"user\":\"ABCDEFGHIJKLMNOPQRSTUVWXY\","
    "\"from\":\"0123456789012345678901\",\"operation\":9,\"operation_name\":null,\"status\":7,\"status_name\":null},\n"
    "{\"node\":2,\"on_display\":true,\"baud\":300,\"user\":\"\",\"from\":\"\",\"operation\":255,"
    "\"operation_name\":null,\"status\":255,\"status_name\":null}\n"
    "]}\n";

const std::string StandardDecoded =
    "Sample Wildcat! BBS\n"
    "0|true|38400|ALICE BAKE|OLD TOWN 1|3|Online|3|In a Door\n"
    "1|false|2400|BOB|RIVERSIDE|1|Waiting for Calls|0|None\n"
    "2|true|0|CAROL|HILLTOP|3|Online|2|Entering a Message\n"
    "3|true|9600|DAVE||2|Logging on|4|Dropped to DOS\n";

std::string FirstLines(const std::string& text, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

NodeInfoPlan StandardCutTo(std::size_t length) {
    NodeInfoPlan plan = StandardNodes();
    plan.Length = length;
    return plan;
}

// Both readers, on the document as a file; each must agree with `expected`.
void ExpectDecodedAs(const std::string& document, const std::string& expected) {
    ScratchDir scratch;
    scratch.WriteText("list.json", document);
    for (auto decode : {jsontest::DecodeWithPython, jsontest::DecodeWithJq}) {
        Decoded decoded = decode(scratch.Path("list.json"));
        ASSERT_TRUE(decoded.Ran);
        EXPECT_EQ(decoded.ExitCode, 0) << decoded.Output << "\n" << document;
        EXPECT_EQ(decoded.Output, expected) << document;
    }
}

class JsonList : public ::testing::Test {
protected:
    void SetUp() override {
        if (jsontest::PythonProgram().empty() || jsontest::JqProgram().empty())
            SKIP_OUTSIDE_CI("python3 and jq (Debian packages python3, jq) read the JSON list back");
    }
};

struct DocumentCase {
    const char* Name;
    NodeInfoPlan Nodes;
    std::string Decoded;
};

void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.Name; }

const DocumentCase DocumentCases[] = {
    {"StandardNodes", StandardNodes(), StandardDecoded},
    {"EscapedTextsAndUnnamedCodes", EscapedNodes(), EscapedDecoded},
    {"FileEndsInsideRecord", StandardCutTo(241 * 3 + 120), FirstLines(StandardDecoded, 3)},
    {"OnlyRecord0", StandardCutTo(241), FirstLines(StandardDecoded, 1)},
    {"NoWholeRecord0", StandardCutTo(240), FirstLines(StandardDecoded, 1)},
};

class JsonDocument : public JsonList, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(JsonDocument, ReadsBackToTheHostsCharacters) {
    const DocumentCase& c = GetParam();
    Host host(MakewildPlan{}, c.Nodes);
    Bytes before = host.NodeInfo();
    RunResult run = host.Run({"/L", "/J"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr, "");
    ExpectDecodedAs(run.Stdout, c.Decoded);
    EXPECT_EQ(host.NodeInfo(), before);
    EXPECT_FALSE(host.HasErrorLog());
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonDocument, ::testing::ValuesIn(DocumentCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(JsonList, DocumentIsPlainAsciiByteForByte) {
    Host host(MakewildPlan{}, EscapedNodes());
    RunResult run = host.Run({"/l", "/j"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stdout, EscapedDocument);
}

TEST_F(JsonList, FileWithoutNodesGivesAnEmptyArray) {
    Host host(MakewildPlan{}, StandardCutTo(100));
    RunResult run = host.Run({"/J", "/L"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stdout, "{\"heading\":\"Sample Wildcat! BBS\",\"nodes\":[]}\n");
}

TEST_F(JsonList, HeadingIsTheHostsOwnWhole) {
    MakewildPlan config;
    config.HeadingText = "  \"Caf\x82\" \\ \x1b[2J Board\xff  ";
    Host host(config, StandardNodes());
    RunResult run = host.Run({"/L", "/J"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    std::string expected = StandardDecoded;
    expected.replace(0, expected.find('\n'), "  \"Caf\u00e9\" \\ \x1b[2J Board\u00a0  ");
    ExpectDecodedAs(run.Stdout, expected);
}

// A record that another node holds for good: the list gives up on it, and
// what it wrote before is no complete document.
TEST_F(JsonList, RecordHeldThroughoutLeavesNoCompleteDocument) {
    Host host;
    std::string path = host.Drive.Path("WC/NODEINFO.DAT");
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    LockAttempt lock = TryRecordLock(fd, path, fixtures::NodeRecordOffset(2), F_WRLCK);
    if (!lock.Held) {
        close(fd);
        return LockUnavailable(lock);
    }
    RunResult run = host.Run({"/L", "/J"});
    close(fd);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("ECode error: 289, Element: 0"), std::string::npos) << run.Stderr;
    EXPECT_EQ(run.Stdout.find("]}"), std::string::npos) << run.Stdout;
    EXPECT_EQ(run.Stdout.find("ECode"), std::string::npos) << run.Stdout;
    ScratchDir scratch;
    scratch.WriteText("list.json", run.Stdout);
    EXPECT_NE(jsontest::DecodeWithPython(scratch.Path("list.json")).ExitCode, 0) << run.Stdout;
    EXPECT_EQ(run.Stdout, "") << "the list is one snapshot: nothing of a file not read whole";
}

}  // namespace
}  // namespace panelset::blackbox

namespace panelset::blackbox {
namespace {

// What a script on the host runs: the native line gives the same document
// as the DOS-style one, and jq picks the users on the display, accents and
// all.
TEST_F(JsonList, NativeLineFeedsJqTheUsersOnTheDisplay) {
    Host host(MakewildPlan{}, jsontest::SampleNodes());
    RunResult native = host.Run({"--list", "--json"});
    ASSERT_EQ(native.ExitCode, 0) << native.Stderr;
    EXPECT_EQ(native.Stdout, host.Run({"/L", "/J"}).Stdout);
    ScratchDir scratch;
    scratch.WriteText("list.json", native.Stdout);
    Decoded users = jsontest::RunDecoder(
        {jsontest::JqProgram(), "-r", ".nodes[] | select(.on_display) | .user", scratch.Path("list.json")});
    ASSERT_EQ(users.ExitCode, 0) << users.Output;
    EXPECT_EQ(
        users.Output, "Jos\u00e9 M\u00fcller \"JM\" \\ \x01\x7f\u00a0\n\n" + [] {
            std::string blocks;
            for (int i = 0; i < 25; ++i) blocks += "\u2588";
            return blocks;
        }() + "\n");
}

}  // namespace
}  // namespace panelset::blackbox

namespace panelset::blackbox {
namespace {

// Every byte from 128 to 255 comes back as the character that Python's own
// code page 437 codec gives it.
TEST_F(JsonList, EveryHighByteIsItsCodePage437Character) {
    NodeInfoPlan plan;
    std::string high;
    for (int byte = 128; byte < 256; ++byte) high += static_cast<char>(byte);
    for (std::size_t at = 0; at < high.size(); at += 47)
        plan.Nodes.push_back(
            {true, 1, 0, high.substr(at, 25), -1, high.substr(std::min(high.size(), at + 25), 22), -1, 0});
    Host host(MakewildPlan{}, plan);
    RunResult run = host.Run({"/L", "/J"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    ScratchDir scratch;
    scratch.WriteText("list.json", run.Stdout);
    const std::string script =
        "import json, sys\n"
        "doc = json.load(open(sys.argv[1]))\n"
        "shown = ''.join(n['user'] + n['from'] for n in doc['nodes'])\n"
        "wanted = bytes(range(128, 256)).decode('cp437')\n"
        "print('same' if shown == wanted else 'differs: %r' % [(hex(128 + i), a, b) for i, (a, b) in enumerate(zip(shown, wanted)) if a != b])\n";
    Decoded compared = jsontest::RunDecoder({jsontest::PythonProgram(), "-c", script, scratch.Path("list.json")});
    EXPECT_EQ(compared.Output, "same\n");
}

}  // namespace
}  // namespace panelset::blackbox
