// PANELSET.TXT's own batch files, run by cmd.exe under wine on a sample
// host: a caller named AC/DC stays on the display, the logoff blanks both
// texts and the baud rate, and a batch file without a node number changes
// nothing.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "tests/wine/wine_harness.h"

namespace panelset::wine {
namespace {

// The manual's indented example that starts with "@ECHO OFF" and names
// itself `name` on its REM line, with CR LF line ends as cmd.exe reads it.
std::string ManualBatch(const std::string& name) {
    std::ifstream manual(PANELSET_DOC_DIR "/windows-manual.txt");
    std::string line, batch;
    bool inExample = false;
    while (std::getline(manual, line)) {
        if (line == "    @ECHO OFF") {
            inExample = true;
            batch.clear();
        }
        if (!inExample) continue;
        if (line.rfind("    ", 0) != 0) {
            if (batch.find("\r\n    REM " + name + " ") != std::string::npos) break;
            inExample = false;
            continue;
        }
        batch += line + "\r\n";
    }
    std::string unindented;
    std::istringstream lines(batch);
    while (std::getline(lines, line)) unindented += line.substr(4) + "\n";
    return inExample ? unindented : std::string();
}

struct Scene {
    ScratchDir Dir;
    Scene() {
        fixtures::MakewildPlan plan;
        plan.NodeInfoDir = WindowsPath(Dir, "", true);
        Dir.Write("MAKEWILD.DAT", fixtures::BuildMakewild(plan));
        Dir.Write("NODEINFO.DAT", fixtures::BuildNodeInfo(fixtures::SampleNodes(8)));
        // cmd.exe finds panelset.exe in the current directory.
        std::filesystem::copy_file(PanelsetExe(), Dir.Path("panelset.exe"));
    }
    int RunBatch(const std::string& name, const std::vector<std::string>& args) const {
        const std::string batch = ManualBatch(name);
        EXPECT_FALSE(batch.empty()) << name << " is not in PANELSET.TXT";
        Dir.WriteText(name, batch);
        Launch launch;
        launch.Args = {WineProgram(), "cmd.exe", "/c", name};
        launch.Args.insert(launch.Args.end(), args.begin(), args.end());
        launch.WorkDir = Dir.Root();
        return wine::Run(launch).ExitCode;
    }
    Bytes NodeInfo() const { return Dir.Read("NODEINFO.DAT"); }
};

TEST(ManualExamples, OnlineKeepsACallerNamedACDCOnTheDisplay) {
    for (const std::string name : {"AC/DC", "Night Owl"}) {
        Scene scene;
        EXPECT_EQ(scene.RunBatch("ONLINE.BAT", {"1", name}), 0) << name;
        const Bytes after = scene.NodeInfo();
        EXPECT_TRUE(fixtures::NodeActive(after, 1)) << name;
        const fixtures::DecodedNode node = fixtures::DecodeNode(after, 1);
        EXPECT_EQ(node.User, name);
        EXPECT_EQ(node.Operation, 3);
        EXPECT_EQ(node.Status, 3);
    }
}

TEST(ManualExamples, LogoffBlanksBothTexts) {
    Scene scene;
    EXPECT_EQ(scene.RunBatch("LOGOFF.BAT", {"1"}), 0);
    const Bytes after = scene.NodeInfo();
    EXPECT_TRUE(fixtures::NodeActive(after, 1));
    const fixtures::DecodedNode node = fixtures::DecodeNode(after, 1);
    EXPECT_EQ(node.User, "");
    EXPECT_EQ(node.From, "");
    EXPECT_EQ(node.Baud, 0);
    EXPECT_EQ(node.Operation, 1);
    EXPECT_EQ(node.Status, 0);
}

TEST(ManualExamples, WithoutANodeNothingChanges) {
    for (const char* name : {"ONLINE.BAT", "LOGOFF.BAT"}) {
        Scene scene;
        const Bytes before = scene.NodeInfo();
        scene.RunBatch(name, {});
        EXPECT_EQ(scene.NodeInfo(), before) << name;
    }
}

}  // namespace
}  // namespace panelset::wine
