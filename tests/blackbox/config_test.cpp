// Host configurations that must be accepted, and texts that pass through
// code page 437 on their way between the command line, the files and the page.
#include <functional>
#include <gtest/gtest.h>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

struct AcceptedCase {
    const char* Name;
    std::function<void(MakewildPlan&)> Change;
    std::string Row6;  // the heading as the page shows it, "" for none
};

void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.Name; }

const AcceptedCase AcceptedCases[] = {
    {"Version410", [](MakewildPlan& s) { s.VersionText = "4.10"; }, "Sample Wildcat! BBS"},
    {"Version4", [](MakewildPlan& s) { s.VersionText = "4"; }, "Sample Wildcat! BBS"},
    {"Version4x", [](MakewildPlan& s) { s.VersionText = "4x"; }, "Sample Wildcat! BBS"},
    {"LowestLimits", [](MakewildPlan& s) { s.FileAreaLimit = s.ConferenceLimit = 1; }, "Sample Wildcat! BBS"},
    {"HighestLimits", [](MakewildPlan& s) { s.FileAreaLimit = s.ConferenceLimit = 32760; }, "Sample Wildcat! BBS"},
    // Missing bytes read as blanks, so the limits read 8224 and pass.
    {"FileEndsBeforeLimits", [](MakewildPlan& s) { s.Length = 1105; }, "Sample Wildcat! BBS"},
    {"FileEndsInsideLastLimit", [](MakewildPlan& s) { s.Length = 1108; }, "Sample Wildcat! BBS"},
    {"ExactlyTheBlock", [](MakewildPlan& s) { s.Length = 1280; }, "Sample Wildcat! BBS"},
    {"HeadingLength31IsEmpty",
     [](MakewildPlan& s) {
         s.HeadingText = "X";
         s.HeadingLengthByte = 31;
     },
     ""},
    {"HeadingOf30", [](MakewildPlan& s) { s.HeadingText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"; },
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"},
    {"HeadingLengthZero", [](MakewildPlan& s) { s.HeadingLengthByte = 0; }, ""},
    {"HeadingInCodePage437", [](MakewildPlan& s) { s.HeadingText = "Caf\x82 \xb0\xb1\xb2 \xe1"; }, "Café ░▒▓ ß"},
    // A directory longer than its field reads as empty: NODEINFO.DAT in the
    // current directory, which here is C:\WC.
    {"NodeInfoDirTooLongIsEmpty", [](MakewildPlan& s) { s.NodeInfoDirLengthByte = 66; }, "Sample Wildcat! BBS"},
};

class AcceptedConfig : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedConfig, UpdatesTheNode) {
    const AcceptedCase& c = GetParam();
    MakewildPlan config;
    c.Change(config);
    Host host(config);
    Bytes before = host.NodeInfo();

    RunResult run = host.Run({"/N=2", "/U=OK"});

    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << host.ErrorLog();
    EXPECT_EQ(host.NodeInfo(), WithChange(before, 2, {{}, {}, {}, "OK", {}, {}}));
    std::string inside = run.Screen.Inside(6);
    std::size_t first = inside.find_first_not_of(' ');
    EXPECT_EQ(first == std::string::npos ? "" : inside.substr(first), c.Row6);
    EXPECT_NE(run.Screen.Inside(23).find("NODEINFO.DAT is updated."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, AcceptedConfig, ::testing::ValuesIn(AcceptedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The Linux command line is UTF-8; the host's files hold code page 437.
struct EncodingCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string ResponseFile;  // raw bytes, "" for none
    std::string StoredUser;    // code page 437 bytes in the record
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.Name; }

const EncodingCase EncodingCases[] = {
    // Only a to z are raised to upper case, as DOS does: é stays é.
    {"AccentedLetterOnCommandLine", {"/N=2", "/U=Café Noël", "/Q"}, "", "CAF\x82 NO\x89L"},
    {"BoxCharacterOnCommandLine",
     {"/N=2", "/U=a░b", "/Q"},
     "",
     "A\xb0"
     "B"},
    {"NoCodePage437Form", {"/N=2", "/U=5€", "/Q"}, "", "5?"},
    {"ResponseFileBytesTakenAsStored", {"@R.TXT"}, "/n=2 /q /u=caf\x82 \xb0\r\n", "caf\x82 \xb0"},
};

class Encoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encoding, StoresCodePage437) {
    const EncodingCase& c = GetParam();
    Host host;
    if (!c.ResponseFile.empty()) host.Drive.WriteText("WC/R.TXT", c.ResponseFile);
    Bytes before = host.NodeInfo();
    RunResult run = host.Run(c.Args);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_EQ(host.NodeInfo(), WithChange(before, 2, {{}, {}, {}, c.StoredUser, {}, {}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Encoding, ::testing::ValuesIn(EncodingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// What the host stored in code page 437 is shown as the same characters.
TEST(Encoding, ExistingUserShownAsUnicode) {
    NodeInfoPlan nodes = StandardNodes();
    nodes.Nodes[2].User = "Jos\x82 \x9a";
    Host host(MakewildPlan{}, nodes);
    RunResult run = host.Run({"/N=2"});
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Screen.At(15, 10, 12), "User: José Ü");
    EXPECT_EQ(run.Screen.At(15, 45, 12), "User: José Ü");
}

}  // namespace
}  // namespace panelset::blackbox
