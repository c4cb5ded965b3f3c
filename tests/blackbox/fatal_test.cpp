// Every fatal path: the bottom rows of the page, the PANELSET.ERR entry,
// exit code 1, and the node file left as it was.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

const std::string Hyphens(23, '-');
const std::string CloseLine1 = ">>PLEASE WRITE DOWN THE ERROR INFORMATION<<";
const std::string CloseLine2 = " Program will terminate in 5 seconds - or strike any key ";

struct FatalCase {
    const char* Name;
    std::function<void(Host&)> Setup;
    std::vector<std::string> Args;
    std::string Row20, Row21, Row22, Row23;  // centred texts, "" for a blank row
    std::vector<std::string> LogBody;        // the lines between the time line and the closing hyphens
    MakewildPlan Config = {};
    bool BannerDrawn = true;  // false when the failure comes while parsing the command line
};

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.Name; }

MakewildPlan Config(std::function<void(MakewildPlan&)> change) {
    MakewildPlan plan;
    change(plan);
    return plan;
}

void NoSetup(Host&) {}

// A direct entry with a text: shown on row 20, then the closing path.
FatalCase TextCase(const char* name, MakewildPlan config, const std::string& text,
                   std::function<void(Host&)> setup = NoSetup) {
    return {name, setup, {"/N=1", "/U=NEVER"}, text, "", CloseLine1, CloseLine2, {text}, config};
}

// A direct entry with an ECode: no text, the ECode row, no pause.
FatalCase ECodeCase(const char* name, MakewildPlan config, int ecode, std::function<void(Host&)> setup = NoSetup) {
    std::string code = std::to_string(ecode);
    return {name,
            setup,
            {"/N=1", "/U=NEVER"},
            "",
            "",
            "ECode error: " + code + ", Element: 0",
            "",
            {" ++ ECode:  " + code},
            config};
}

// A trapped failure numbered 1 to 69: its number on row 21, then the closing path.
FatalCase TracebackCase(const char* name, std::vector<std::string> args, int number) {
    std::string line = " ++ TRACEBACK: " + std::to_string(number);
    return {name, NoSetup, args, "", line, CloseLine1, CloseLine2, {line}, {}, false};
}

const std::string Locate = "Unable to locate MAKEWILD.DAT in the DOS path.";
const std::string Conference = "Unable to determine maximum conference number.";
const std::string FileAreas = "Unable to determine maximum file areas number.";
const std::string Version4Only = "PANELSET is compatible with Wildcat! version 4.x ONLY!";

// The failed PATH search leaves its own ECode of 258 (file not found)
// beside the text, so the ECode path follows.
FatalCase LocateCase() {
    return {"MakewildNowhere",
            [](Host& h) { std::remove(h.Drive.Path("WC/MAKEWILD.DAT").c_str()); },
            {"/N=1", "/U=NEVER"},
            Locate,
            "",
            "ECode error: 258, Element: 0",
            "",
            {" ++ ECode:  258", Locate}};
}

const FatalCase FatalCases[] = {
    LocateCase(),
    TextCase("VersionText3", Config([](auto& s) { s.VersionText = "3"; }), "Unsupported MAKEWILD version: 3"),
    TextCase("VersionText14", Config([](auto& s) { s.VersionText = "14"; }), "Unsupported MAKEWILD version: 14"),
    TextCase("EmptyMakewild", Config([](auto& s) { s.Length = 0; }), "Unsupported MAKEWILD version: "),
    TextCase("VersionLength6", Config([](auto& s) { s.VersionText = "4.10ab"; }), "Unsupported MAKEWILD version: "),
    TextCase("ConferenceLimit0", Config([](auto& s) { s.ConferenceLimit = 0; }), Conference),
    TextCase("ConferenceLimit32761", Config([](auto& s) { s.ConferenceLimit = 32761; }), Conference),
    TextCase("FileAreaLimit0", Config([](auto& s) { s.FileAreaLimit = 0; }), FileAreas),
    TextCase("FileAreaLimit65535", Config([](auto& s) { s.FileAreaLimit = 65535; }), FileAreas),
    TextCase("BothLimits0ReportsConference", Config([](auto& s) { s.FileAreaLimit = s.ConferenceLimit = 0; }),
             Conference),
    TextCase("Version3Limit1001", Config([](auto& s) {
                 s.Layout = 3;
                 s.VersionText = "3.5";
                 s.FileAreaLimit = 1001;
             }),
             FileAreas),
    TextCase("Version3FileEndsInsideLimits", Config([](auto& s) {
                 s.Layout = 3;
                 s.VersionText = "V3.1";
                 s.Length = 803;
             }),
             Conference),
    TextCase("Version3Refused", Config([](auto& s) {
                 s.Layout = 3;
                 s.VersionText = "3.90";
                 s.FileAreaLimit = 1000;
             }),
             Version4Only),
    ECodeCase("NodeinfoMissing", {}, 258, [](Host& h) { std::remove(h.Drive.Path("WC/NODEINFO.DAT").c_str()); }),
    ECodeCase("NodeinfoDirWithoutClosingBackslash", Config([](auto& s) { s.NodeInfoDir = "C:\\WC"; }), 258),
    ECodeCase("NodeinfoDirMissing", Config([](auto& s) { s.NodeInfoDir = "C:\\NOWHERE\\"; }), 259),
    ECodeCase("NodeinfoIsADirectory", {}, 261,
              [](Host& h) {
                  std::remove(h.Drive.Path("WC/NODEINFO.DAT").c_str());
                  h.Drive.MakeDir("WC/NODEINFO.DAT");
              }),
    ECodeCase("MakewildIsADirectory", {}, 261,
              [](Host& h) {
                  std::remove(h.Drive.Path("WC/MAKEWILD.DAT").c_str());
                  h.Drive.MakeDir("WC/MAKEWILD.DAT");
              }),
    TracebackCase("NodeNumberOverflows", {"/N=40000"}, 6),
    TracebackCase("BaudOverflows", {"/N=1", "/B=3000000000"}, 6),
    TracebackCase("BaudOverflowBeforeOperationRange", {"/N=1", "/B=3000000000", "/O=9"}, 6),
    // Exponents and hexadecimal numbers too large for 16 or 32 bits overflow
    // instead of wrapping round.
    TracebackCase("NodeExponent40000", {"/N=1E40000"}, 6),
    TracebackCase("NodeExponent32767", {"/N=1E32767"}, 6),
    TracebackCase("NodeTenExponent32766", {"/N=10E32766"}, 6),
    TracebackCase("NodeExponent65536", {"/N=1E65536"}, 6),
    TracebackCase("NodeExponent100000", {"/N=1E100000"}, 6),
    TracebackCase("BaudExponent40000", {"/N=5", "/B=1E40000"}, 6),
    TracebackCase("NodeHexadecimalWiderThan32Bits", {"/N=&H100000002"}, 6),
    TracebackCase("NodeHexadecimal17Bits", {"/N=&H10000"}, 6),
    // Texts hold 255 bytes; a longer command line runs out of text space.
    TracebackCase("CommandLineTooLong", {"/N=1", "/U=" + std::string(300, 'X')}, 14),
    TracebackCase("CommandLineOneByteTooLong", {"/N=1", "/U=" + std::string(248, 'X')}, 14),
};

// hh:mm:ss of the log line, within two minutes of now, on today's date.
void ExpectTimeLine(const std::string& line) {
    std::smatch m;
    ASSERT_TRUE(
        std::regex_match(line, m, std::regex(R"(Error occurred at: (\d\d):(\d\d):(\d\d) on (\d\d)-(\d\d)-(\d{4}))")))
        << line;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    int logged = std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]);
    int current = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    int gap = std::abs(current - logged);
    EXPECT_LE(std::min(gap, 86400 - gap), 120) << line;
    if (gap < 86000 && current >= logged) {
        char date[40];
        std::snprintf(date, sizeof date, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
        EXPECT_EQ(line.substr(line.size() - 10), date);
    }
}

void ExpectCentred(const Page& page, int row, const std::string& text) {
    if (text.empty()) {
        EXPECT_EQ(page.Inside(row), "") << "row " << row << "\n" << page.Text();
        return;
    }
    int column = CentredColumn(text.size());
    EXPECT_EQ(page.At(row, column, static_cast<int>(text.size())), text) << "row " << row << "\n" << page.Text();
    std::string inside = page.At(row, 2, 77);
    std::string expected = std::string(static_cast<std::size_t>(column - 2), ' ') + text;
    expected.resize(77, ' ');
    EXPECT_EQ(inside, expected) << "row " << row << " holds only the centred text";
}

class FatalError : public ::testing::TestWithParam<std::tuple<FatalCase, bool>> {};

TEST_P(FatalError, ReportsOnScreenAndInTheLog) {
    const auto& [c, quiet] = GetParam();
    Host host(c.Config);
    c.Setup(host);
    Bytes before = host.NodeInfo();
    std::vector<std::string> args = c.Args;
    if (quiet) args.push_back("/Q");

    auto start = std::chrono::steady_clock::now();
    RunResult run = host.Run(args);
    auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(run.ExitCode, 1) << run.Stdout << run.Stderr;
    // Nobody watches a page written to a file, so the pause does not wait.
    EXPECT_LT(took, std::chrono::seconds(3));
    const Page& page = run.Screen;
    ExpectCentred(page, 20, c.Row20);
    ExpectCentred(page, 21, c.Row21);
    ExpectCentred(page, 22, c.Row22);
    ExpectCentred(page, 23, c.Row23);
    EXPECT_EQ(run.Stdout.find("NODEINFO.DAT is updated."), std::string::npos);
    EXPECT_EQ(host.NodeInfo(), before);
    if (quiet || !c.BannerDrawn) {
        for (int row = 1; row < 20; ++row) EXPECT_EQ(page.Row(row), "") << "no banner, row " << row;
    } else {
        EXPECT_EQ(page.At(1, 1, 1), "╔");
    }

    std::vector<std::string> log = LogLines(host.ErrorLog());
    ASSERT_EQ(log.size(), c.LogBody.size() + 4) << host.ErrorLog();
    EXPECT_EQ(log[0], "");
    EXPECT_EQ(log[1], Hyphens);
    ExpectTimeLine(log[2]);
    for (std::size_t i = 0; i < c.LogBody.size(); ++i) EXPECT_EQ(log[3 + i], c.LogBody[i]);
    EXPECT_EQ(log.back(), Hyphens);
}

INSTANTIATE_TEST_SUITE_P(Cases, FatalError, ::testing::Combine(::testing::ValuesIn(FatalCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).Name) +
                                    (std::get<1>(info.param) ? "Quiet" : "");
                         });

// The heading of a refused version-3 host is still shown under the banner.
TEST(FatalErrorPage, Version3HeadingShownBeforeRefusal) {
    MakewildPlan config;
    config.Layout = 3;
    config.VersionText = "3.90";
    config.HeadingText = "OLD HOST";
    Host host(config);
    RunResult run = host.Run({"/N=1"});
    EXPECT_EQ(run.ExitCode, 1);
    ExpectCentred(run.Screen, 6, "OLD HOST");
    ExpectCentred(run.Screen, 20, Version4Only);
}

// The log is appended to, never replaced.
TEST(FatalErrorLog, AppendsAfterExistingContent) {
    Host host;
    std::remove(host.Drive.Path("WC/NODEINFO.DAT").c_str());
    const std::string earlier = "earlier entry\r\n";
    host.Drive.WriteText("WC/PANELSET.ERR", earlier);
    ASSERT_EQ(host.Run({"/N=1", "/Q"}).ExitCode, 1);
    ASSERT_EQ(host.Run({"/N=2", "/Q"}).ExitCode, 1);
    std::string text = host.ErrorLog();
    ASSERT_EQ(text.substr(0, earlier.size()), earlier);
    std::vector<std::string> log = LogLines(text.substr(earlier.size()));
    ASSERT_EQ(log.size(), 10u) << text;
    EXPECT_EQ(log[3], " ++ ECode:  258");
    EXPECT_EQ(log[5], "");
    EXPECT_EQ(log[8], " ++ ECode:  258");
}

// An entry cut short by a kill leaves a line without its end: the next
// entry begins on a line of its own, its blank line and rule intact.
TEST(FatalErrorLog, AnEntryAfterALineCutShortBeginsOnANewLine) {
    struct Case {
        const char* Name;
        std::string Before;
        const char* Between;
    };
    const Case cases[] = {
        {"cut", "\r\n-----------------------\r\nError occurred a", "\r\n"},
        {"whole", "earlier entry\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Host host;
        std::remove(host.Drive.Path("WC/NODEINFO.DAT").c_str());
        host.Drive.WriteText("WC/PANELSET.ERR", c.Before);
        ASSERT_EQ(host.Run({"/N=1", "/Q"}).ExitCode, 1);
        const std::string text = host.ErrorLog();
        const std::string head = c.Before + c.Between;
        ASSERT_EQ(text.substr(0, head.size()), head);
        const std::vector<std::string> entry = LogLines(text.substr(head.size()));
        ASSERT_EQ(entry.size(), 5u) << text;
        EXPECT_EQ(entry[0], "");
        EXPECT_EQ(entry[1], "-----------------------");
        EXPECT_EQ(entry[3], " ++ ECode:  258");
    }
}

// A wildcard that names exactly one file is taken for the response file,
// and opening the pattern itself then fails as a trapped failure.
TEST(FatalErrorPage, ResponsePatternMatchingOneFile) {
    Host host;
    host.Drive.WriteText("WC/ONLY.TXT", "/N=1 /Q\r\n");
    Bytes before = host.NodeInfo();
    RunResult run = host.Run({"@*.TXT"});
    EXPECT_EQ(run.ExitCode, 1) << run.Stdout;
    std::string row21 = run.Screen.Inside(21);
    EXPECT_NE(row21.find(" ++ TRACEBACK: "), std::string::npos) << run.Screen.Text();
    EXPECT_EQ(host.NodeInfo(), before);
    std::vector<std::string> log = LogLines(host.ErrorLog());
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[3].rfind(" ++ TRACEBACK: ", 0), 0u) << log[3];
}

// A response file name that matches a directory: opening it is refused,
// a failure without a device text, so the run ends at once and unlogged.
TEST(FatalErrorPage, ResponseFileIsADirectory) {
    Host host;
    host.Drive.MakeDir("WC/RESP.DIR");
    Bytes before = host.NodeInfo();
    RunResult run = host.Run({"@RESP.DIR"});
    EXPECT_EQ(run.ExitCode, 1) << run.Stdout;
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.Screen.Inside(row), "") << "row " << row;
    EXPECT_FALSE(host.HasErrorLog());
    EXPECT_EQ(host.NodeInfo(), before);
}

// A response line longer than a text can hold is refused the same way.
TEST(FatalErrorPage, ResponseLineTooLong) {
    Host host;
    host.Drive.WriteText("WC/LONG.TXT", "/N=1 /U=" + std::string(300, 'x') + "\r\n");
    Bytes before = host.NodeInfo();
    RunResult run = host.Run({"@LONG.TXT"});
    EXPECT_EQ(run.ExitCode, 1);
    ExpectCentred(run.Screen, 21, " ++ TRACEBACK: 14");
    EXPECT_EQ(host.NodeInfo(), before);
}

// An error log that cannot be opened (here a directory in its place) must
// not stop the program from ending: no entry, exit code 1, nothing changed.
TEST(FatalErrorLog, UnwritableLogStillEnds) {
    Host host;
    host.Drive.MakeDir("WC/PANELSET.ERR");
    Bytes before = host.NodeInfo();
    RunResult run = host.Run({"/N=1", "/B=3000000000"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(host.NodeInfo(), before);
    EXPECT_TRUE(std::filesystem::is_directory(host.Drive.Path("WC/PANELSET.ERR")));
    EXPECT_EQ(run.Stdout.find(CloseLine1), std::string::npos) << "the log failure takes over from the closing path";
}

}  // namespace
}  // namespace panelset::blackbox
