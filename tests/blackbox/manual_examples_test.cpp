// The manual page's own scripts, run as a sysop runs them on a sample
// host: a caller named AC/DC must stay on the display, a log-off blanks
// both texts, and a script without a node number changes nothing.
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

#include "tests/blackbox/host.h"
#include "tests/support/process.h"

namespace panelset::blackbox {
namespace {

// The text of the manual page's example that starts "#!/bin/sh" and names
// itself `name` on its usage line, with the page's escapes undone.
std::string ManualScript(const std::string& name) {
    std::ifstream page(PANELSET_DOC_DIR "/panelset.1");
    std::string line, script;
    bool inExample = false;
    while (std::getline(page, line)) {
        if (line == ".EX") {
            inExample = true;
            script.clear();
            continue;
        }
        if (line == ".EE") {
            if (script.rfind("#!/bin/sh\n# usage: " + name + " ", 0) == 0) return script;
            inExample = false;
        }
        if (!inExample) continue;
        for (std::size_t at = 0; (at = line.find('\\', at)) != std::string::npos; ++at)
            line.replace(at, 2, line[at + 1] == 'e' ? "\\" : std::string(1, line[at + 1]));
        script += line + "\n";
    }
    return {};
}

using support::ShellQuoted;

// Runs the script with the sample host's root where the page has
// /srv/bbs, and the panelset under test first on PATH; its exit status.
int RunScript(const Host& host, const std::string& name, const std::vector<std::string>& args) {
    std::string script = ManualScript(name);
    EXPECT_FALSE(script.empty()) << name << " is not in the manual page";
    for (std::size_t at = 0; (at = script.find("/srv/bbs", at)) != std::string::npos;)
        script.replace(at, 8, host.Drive.Root());
    host.Drive.WriteText(name, script);
    host.Drive.MakeDir("bin");
    std::string runner = Emulator().empty() ? "" : ShellQuoted(Emulator()) + " ";
    host.Drive.WriteText("bin/panelset", "#!/bin/sh\nexec " + runner + ShellQuoted(PanelsetBinary()) + " \"$@\"\n");
    chmod(host.Drive.Path("bin/panelset").c_str(), 0755);
    support::ProcessSpec spec;
    spec.Argv = {"/bin/sh", name};
    spec.Argv.insert(spec.Argv.end(), args.begin(), args.end());
    spec.WorkDir = host.Drive.Root();
    spec.Env = {{{"PATH", host.Drive.Path("bin") + ":/usr/bin:/bin"}, {"LANG", "C.UTF-8"}}};
    return support::RunProcess(spec).ExitCode;
}

TEST(ManualExamples, LogOnKeepsACallerNamedACDCOnTheDisplay) {
    Host host;
    Bytes before = host.NodeInfo();
    EXPECT_EQ(RunScript(host, "online.sh", {"0", "AC/DC"}), 0);
    // Node 0 was on the display, online and in a door: only the user text changes.
    EXPECT_EQ(fixtures::DifferingOffsets(WithChange(before, 0, {true, 3, 3, "AC/DC", {}, {}}), host.NodeInfo()),
              std::vector<std::size_t>{});
}

TEST(ManualExamples, LogOffBlanksBothTexts) {
    Host host;
    Bytes before = host.NodeInfo();
    EXPECT_EQ(RunScript(host, "logoff.sh", {"0"}), 0);
    EXPECT_EQ(fixtures::DifferingOffsets(WithChange(before, 0, {true, 1, 0, "", "", {}}), host.NodeInfo()),
              std::vector<std::size_t>{});
}

TEST(ManualExamples, AnEmptyNodeChangesNothing) {
    for (const char* name : {"online.sh", "logoff.sh"}) {
        Host host;
        Bytes before = host.NodeInfo();
        EXPECT_EQ(RunScript(host, name, {"", "AC/DC"}), 2) << name;
        EXPECT_EQ(host.NodeInfo(), before) << name;
    }
}

}  // namespace
}  // namespace panelset::blackbox
