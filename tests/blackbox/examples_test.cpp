// The examples of doc/examples, run as a user runs them on a sample host:
// the who's-online page built from the JSON list, read back by an HTML
// parser, and the logon/logoff pair of the native command line.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

#include "tests/blackbox/host.h"
#include "tests/support/json_decode.h"

namespace panelset::blackbox {
namespace {

using jsontest::Decoded;

std::string ExampleDir() { return std::string(PANELSET_SOURCE_DIR) + "/doc/examples"; }
std::string Example(const std::string& name) { return ExampleDir() + "/" + name; }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// What a BBS event or cron gives a program: PATH, with panelset found along
// it as the package installs it, and nothing of the host's drive table.
std::map<std::string, std::string> EventEnvironment() {
    return {{"PATH", std::filesystem::path(PanelsetBinary()).parent_path().string() + ":/usr/bin:/bin"},
            {"LANG", "C.UTF-8"},
            {"HOME", "/"},
            {"SHELL", "/bin/sh"}};
}

// The example with panelset found along PATH, in the host's folder.
Decoded RunExample(const Host& host, const std::vector<std::string>& args) {
    std::vector<std::string> command = {"/bin/sh"};
    command.insert(command.end(), args.begin(), args.end());
    std::map<std::string, std::string> env = host.Env;
    env["PATH"] = EventEnvironment()["PATH"];
    return jsontest::RunDecoder(command, env, host.Drive.Path(host.WorkDir), false);
}

// The example as installed, where the host is /srv/bbs (the host's drive C
// here), run as the BBS's event runs it: from anywhere, with nothing set.
Decoded RunInstalledExample(const Host& host, const std::string& name, const std::vector<std::string>& args) {
    std::ifstream source(Example(name));
    std::stringstream text;
    text << source.rdbuf();
    ScratchDir copy;
    copy.WriteText(name, Replaced(text.str(), "/srv/bbs", host.Drive.Root()));
    std::vector<std::string> command = {"/bin/sh", copy.Path(name)};
    command.insert(command.end(), args.begin(), args.end());
    return jsontest::RunDecoder(command, EventEnvironment(), "/");
}

// A crontab line as cron reads it: five time fields (minute, hour, day of
// month, month, day of week), each "*" or a list of numbers and ranges
// with an optional "/step", and the rest of the line the command, in which
// a "%" that no backslash escapes would end the command there.  "" when
// cron takes the line, else what it would refuse.
std::string CrontabFault(const std::string& line, std::string& command) {
    static const char* const names[5] = {"minute", "hour", "day of month", "month", "day of week"};
    static const int lowest[5] = {0, 0, 1, 1, 0}, highest[5] = {59, 23, 31, 12, 7};
    static const std::regex item(R"((\*|(\d+)(?:-(\d+))?)(?:/(\d+))?)");
    std::istringstream words(line);
    for (int field = 0; field < 5; ++field) {
        std::string word;
        if (!(words >> word)) return std::string("no ") + names[field] + " field";
        std::istringstream items(word);
        for (std::string one; std::getline(items, one, ',');) {
            std::smatch m;
            if (!std::regex_match(one, m, item)) return std::string("bad ") + names[field] + ": " + word;
            for (int part : {2, 3})
                if (m[part].matched && (std::stoi(m[part]) < lowest[field] || std::stoi(m[part]) > highest[field]))
                    return std::string("bad ") + names[field] + ": " + word;
            if (m[4].matched && std::stoi(m[4]) == 0) return std::string("bad step: ") + word;
        }
    }
    std::getline(words >> std::ws, command);
    if (command.empty()) return "no command";
    for (std::size_t at = 0; (at = command.find('%', at)) != std::string::npos; ++at)
        if (at == 0 || command[at - 1] != '\\') return "an unescaped % cuts the command";
    return {};
}

// The crontab lines that a page shows, in the comments of a script ("# ")
// or in the manual page: the lines that cron would take.
std::vector<std::string> CrontabLines(const std::string& path, const std::string& prefix) {
    std::ifstream page(path);
    std::vector<std::string> lines;
    std::string command;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        line = Replaced(line.substr(prefix.size()), "\\-", "-");
        if (CrontabFault(line, command).empty()) lines.push_back(line.substr(line.find_first_not_of(' ')));
    }
    return lines;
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

// The crontab lines of the examples and of the manual page install as
// written, and run as cron runs them (sh -c, in HOME, with PATH alone) do
// what they say: the who's-online page is written, node 7 leaves the display.
TEST_F(Examples, CrontabLinesInstallAsWrittenAndRun) {
    const std::vector<std::string> fromScript = CrontabLines(Example("whos-online.sh"), "# ");
    const std::vector<std::string> fromManual = CrontabLines(PANELSET_DOC_DIR "/panelset.1", "");
    ASSERT_EQ(fromScript.size(), 1u) << "whos-online.sh shows one crontab line";
    ASSERT_EQ(fromManual.size(), 1u) << "the manual page shows one crontab line";
    for (const std::string& line : {fromScript[0], fromManual[0]}) {
        SCOPED_TRACE(line);
        std::string command;
        CrontabFault(line, command);
        NodeInfoPlan nodes = StandardNodes();
        nodes.Nodes.resize(8);
        nodes.Nodes[7] = {true, 3, 0, "NIGHT OWL", -1, "LAKE TOWN", -1, 2400};
        Host host(MakewildPlan{}, nodes);
        ScratchDir web;
        command = Replaced(command, "/usr/share/doc/panelset/examples", ExampleDir());
        command = Replaced(command, "/srv/bbs", host.Drive.Root());
        command = Replaced(command, "/var/www/html", web.Root());
        const Decoded run = jsontest::RunDecoder({"/bin/sh", "-c", command}, EventEnvironment(), "/");
        ASSERT_EQ(run.ExitCode, 0) << run.Output;
        if (line == fromScript[0]) {
            EXPECT_NE(web.ReadText("online.html").find("<td>NIGHT OWL</td>"), std::string::npos);
            EXPECT_FALSE(web.Exists("online.html.new"));
        } else {
            EXPECT_FALSE(fixtures::NodeActive(host.NodeInfo(), 7));
        }
    }
}

// The cron.d file installs as written: a name that cron reads (letters,
// digits, "-" and "_" alone), settings, and entries with the user between
// the times and the command; run as cron runs it, it writes the page.
TEST_F(Examples, CronDFileInstallsAsWrittenAndRuns) {
    const std::string path = Example("cron.d/panelset-whos-online");
    EXPECT_TRUE(std::regex_match(std::filesystem::path(path).filename().string(), std::regex("[A-Za-z0-9_-]+")));
    std::ifstream file(path);
    std::vector<std::string> entries;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#' || std::regex_match(line, std::regex("[A-Z_]+=.*"))) continue;
        std::istringstream words(line);
        std::string times[5], user;
        for (std::string& time : times) words >> time;
        words >> user;
        std::string command, rest;
        std::getline(words >> std::ws, rest);
        const std::string withoutUser = times[0] + " " + times[1] + " " + times[2] + " " + times[3] + " " + times[4] +
                                        " " + rest;
        EXPECT_EQ(CrontabFault(withoutUser, command), "") << line;
        EXPECT_EQ(user, "root") << line;
        entries.push_back(command);
    }
    ASSERT_EQ(entries.size(), 1u);
    NodeInfoPlan nodes = StandardNodes();
    nodes.Nodes.resize(8);
    nodes.Nodes[7] = {true, 3, 0, "NIGHT OWL", -1, "LAKE TOWN", -1, 2400};
    Host host(MakewildPlan{}, nodes);
    ScratchDir web;
    std::string command = Replaced(entries[0], "/usr/share/doc/panelset/examples", ExampleDir());
    command = Replaced(command, "/srv/bbs", host.Drive.Root());
    command = Replaced(command, "/var/www/html", web.Root());
    const Decoded run = jsontest::RunDecoder({"/bin/sh", "-c", command}, EventEnvironment(), "/");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(web.ReadText("online.html").find("<td>NIGHT OWL</td>"), std::string::npos);
}

TEST(CrontabReading, RefusesWhatCronRefuses) {
    struct CronCase {
        const char* Line;
        const char* Fault;
    };
    for (const CronCase& c :
         {CronCase{"*/5 * * * * cd /srv && \\", ""}, CronCase{"0 4 * * 1-5,0 echo", ""},
          CronCase{"    sh whos-online.sh > page", "bad minute: sh"}, CronCase{"60 * * * * echo", "bad minute: 60"},
          CronCase{"0 4 * * *", "no command"}, CronCase{"0 4 * *", "no day of week field"},
          CronCase{"0 4 * * * date +%H", "an unescaped % cuts the command"}, CronCase{"0 4 * * * date +\\%H", ""}}) {
        std::string command;
        EXPECT_EQ(CrontabFault(c.Line, command), c.Fault) << c.Line;
    }
}

// The installed pair needs nothing added: each finds the BBS itself, from
// wherever the event runs it and with no drive mapped beforehand.
TEST(ExamplesLogOnAndOff, ShowTheCallerThenWaitForTheNext) {
    Host host;
    const Bytes before = host.NodeInfo();
    const Decoded logon = RunInstalledExample(host, "logon.sh", {"1", "Night Owl", "Lake Town, TX", "14400"});
    ASSERT_EQ(logon.ExitCode, 0) << logon.Output;
    EXPECT_EQ(logon.Output, "");
    const Bytes online = WithChange(before, 1, {true, 3, 0, "Night Owl", "Lake Town, TX", 14400});
    EXPECT_EQ(host.NodeInfo(), online);

    const Decoded logoff = RunInstalledExample(host, "logoff.sh", {"1"});
    ASSERT_EQ(logoff.ExitCode, 0) << logoff.Output;
    EXPECT_EQ(host.NodeInfo(), WithChange(online, 1, {true, 1, 0, "", "", 0}));

    // The node number the host never set up: the run's own exit code.
    EXPECT_EQ(RunInstalledExample(host, "logon.sh", {"20", "Nobody", "Nowhere", "0"}).ExitCode, 3);
}

// Run at boot as installed: every node waits for calls with blank texts.
TEST(ExamplesResetNodes, PutsEveryNodeBackToWaiting) {
    Host host;
    const Decoded reset = RunInstalledExample(host, "reset-nodes.sh", {});
    ASSERT_EQ(reset.ExitCode, 0) << reset.Output;
    EXPECT_EQ(reset.Output, "");
    const Bytes after = host.NodeInfo();
    for (int node = 0; node < 4; ++node) {
        const fixtures::DecodedNode decoded = fixtures::DecodeNode(after, node);
        EXPECT_EQ(decoded.Operation, 1) << node;
        EXPECT_EQ(decoded.User, "") << node;
        EXPECT_EQ(decoded.From, "") << node;
        EXPECT_EQ(decoded.Baud, 0) << node;
    }
}

// The sample settings file is one the program takes as it stands, and
// finds the BBS by it from anywhere once its places are the host's.
TEST(ExamplesSettingsFile, IsTakenAsItStands) {
    Host host;
    std::ifstream source(Example("panelset.conf"));
    std::stringstream text;
    text << source.rdbuf();
    ScratchDir settings;
    settings.WriteText("panelset.conf", Replaced(text.str(), "/srv/bbs", host.Drive.Root()));
    std::map<std::string, std::string> env = EventEnvironment();
    env["PANELSET_CONFIG"] = settings.Path("panelset.conf");
    const Decoded list = jsontest::RunDecoder({PanelsetBinary(), "--list", "--json"}, env, "/");
    EXPECT_EQ(list.ExitCode, 0) << list.Output;
    EXPECT_NE(list.Output.find("\"nodes\":["), std::string::npos) << list.Output;
}

}  // namespace
}  // namespace panelset::blackbox
