// The examples of doc/examples, run as a user runs them on a sample host:
// the who's-online page built from the JSON list, read back by an HTML
// parser, and the logon/logoff pair of the native command line.
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/blackbox/host.h"
#include "tests/support/json_decode.h"

namespace panelset::blackbox {
namespace {

using jsontest::Decoded;

std::string Example(const std::string& name) { return std::string(PANELSET_SOURCE_DIR) + "/doc/examples/" + name; }

// The example with panelset found along PATH, in the host's folder.
Decoded RunExample(const Host& host, const std::vector<std::string>& args) {
    std::vector<std::string> command = {"/bin/sh"};
    command.insert(command.end(), args.begin(), args.end());
    std::map<std::string, std::string> env = host.Env;
    env["PATH"] = std::filesystem::path(PanelsetBinary()).parent_path().string() + ":/usr/bin:/bin";
    return jsontest::RunDecoder(command, env, host.Drive.Path(host.WorkDir), false);
}

// The page as a browser reads it: the title, the heading, then a line per
// table row with its cells joined by "|", entities resolved.
Decoded ParseHtml(const std::string& page) {
    ScratchDir scratch;
    scratch.WriteText("online.html", page);
    const std::string script =
        "import html.parser, sys\n"
        "class Page(html.parser.HTMLParser):\n"
        "    def __init__(self):\n"
        "        super().__init__()\n"
        "        self.lines, self.cells, self.text, self.inside = [], [], '', None\n"
        "    def handle_starttag(self, tag, attrs):\n"
        "        if tag in ('title', 'h1', 'td', 'th'): self.inside, self.text = tag, ''\n"
        "    def handle_endtag(self, tag):\n"
        "        if tag in ('title', 'h1'): self.lines.append(tag + ': ' + self.text)\n"
        "        if tag in ('td', 'th'): self.cells.append(self.text)\n"
        "        if tag == 'tr': self.lines.append('|'.join(self.cells)); self.cells = []\n"
        "        self.inside = None\n"
        "    def handle_data(self, data):\n"
        "        if self.inside: self.text += data\n"
        "page = Page()\n"
        "page.feed(open(sys.argv[1], encoding='utf-8').read())\n"
        "page.close()\n"
        "sys.stdout.buffer.write(''.join(l + '\\n' for l in page.lines).encode('utf-8'))\n";
    return jsontest::RunDecoder({jsontest::PythonProgram(), "-c", script, scratch.Path("online.html")});
}

class Examples : public ::testing::Test {
protected:
    void SetUp() override {
        if (jsontest::PythonProgram().empty() || jsontest::JqProgram().empty())
            SKIP_OUTSIDE_CI("python3 and jq (Debian packages python3, jq) run the examples");
    }
};

// Names that callers choose for themselves reach the page as text, never
// as markup; the nodes off the display are left out.
TEST_F(Examples, WhosOnlinePageShowsTheDisplayedNodesWithTheirNamesEscaped) {
    MakewildPlan config;
    config.HeadingText = "Lake & <Town> BBS";
    NodeInfoPlan nodes;
    nodes.Nodes = {
        {true, 3, 1, "Jos\x82 <b>&amp;</b>", -1, "Caf\x82 \"Q\" 'x'", -1, 14400},
        {false, 1, 0, "OFF THE DISPLAY", -1, "", -1, 2400},
        {true, 9, 0, "", -1, "", -1, 0},
        {true, 3, 0, "Night Owl", -1, "Lake Town, TX", -1, 57600},
    };
    Host host(config, nodes);
    const Decoded page = RunExample(host, {Example("whos-online.sh")});
    ASSERT_EQ(page.ExitCode, 0) << page.Output;
    EXPECT_EQ(page.Output.find("<b>&amp;"), std::string::npos) << page.Output;
    const Decoded parsed = ParseHtml(page.Output);
    ASSERT_EQ(parsed.ExitCode, 0) << parsed.Output;
    EXPECT_EQ(parsed.Output,
              "title: Who is online at Lake & <Town> BBS\n"
              "h1: Lake & <Town> BBS\n"
              "Node|User|From|Baud|Doing\n"
              "0|Jos\u00e9 <b>&amp;</b>|Caf\u00e9 \"Q\" 'x'|14400|Transferring a File\n"
              "2|||LOCAL|Unknown\n"
              "3|Night Owl|Lake Town, TX|57600|Online\n");
}

TEST_F(Examples, WhosOnlineWritesNoPageWhenTheListFails) {
    Host host;
    std::filesystem::remove(host.Drive.Path("WC/NODEINFO.DAT"));
    const Decoded page = RunExample(host, {Example("whos-online.sh")});
    EXPECT_NE(page.ExitCode, 0);
    EXPECT_EQ(page.Output, "");
}

TEST(ExamplesLogOnAndOff, ShowTheCallerThenWaitForTheNext) {
    Host host;
    const Bytes before = host.NodeInfo();
    const Decoded logon = RunExample(host, {Example("logon.sh"), "1", "Night Owl", "Lake Town, TX", "14400"});
    ASSERT_EQ(logon.ExitCode, 0) << logon.Output;
    EXPECT_EQ(logon.Output, "");
    const Bytes online = WithChange(before, 1, {true, 3, 0, "Night Owl", "Lake Town, TX", 14400});
    EXPECT_EQ(host.NodeInfo(), online);

    const Decoded logoff = RunExample(host, {Example("logoff.sh"), "1"});
    ASSERT_EQ(logoff.ExitCode, 0) << logoff.Output;
    EXPECT_EQ(host.NodeInfo(), WithChange(online, 1, {true, 1, 0, "", "", 0}));

    // The node number the host never set up: the run's own exit code.
    EXPECT_EQ(RunExample(host, {Example("logon.sh"), "20", "Nobody", "Nowhere", "0"}).ExitCode, 3);
}

}  // namespace
}  // namespace panelset::blackbox
