// The LOGON.BAT and LOGOFF.BAT that PANELSET-WIN.ZIP carries, run by
// cmd.exe under wine on a sample host as a BBS's events run them: the
// caller shows with a name of any words, the exit code is panelset's, the
// logoff blanks the caller, and without a node number nothing changes.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "tests/targets/target.h"
#include "tests/wine/wine_harness.h"

namespace panelset::wine {
namespace {

// The batch file with CR LF line ends, as the archive carries it.
std::string ArchiveBatch(const std::string& name) {
    std::ifstream source(PANELSET_DOC_DIR "/windows-examples/" + name);
    std::string batch;
    for (std::string line; std::getline(source, line);) batch += line + "\r\n";
    return batch;
}

// The sample host as the target lays it, panelset.exe beside it: cmd.exe
// finds it in the current directory.
struct ArchiveHost {
    targets::Scene Scene;
    ArchiveHost() {
        targets::TargetUnderTest().Lay(Scene);
        std::filesystem::copy_file(PanelsetExe(), Scene.Drive.Path("WC/panelset.exe"));
    }
    // wine quotes each argument that needs it on cmd.exe's command line.
    int RunBatch(const std::string& name, const std::vector<std::string>& args) const {
        Scene.Drive.WriteText("WC/" + name, ArchiveBatch(name));
        Launch launch;
        launch.Args = {WineProgram(), "cmd.exe", "/c", name};
        launch.Args.insert(launch.Args.end(), args.begin(), args.end());
        launch.WorkDir = Scene.Drive.Path("WC");
        return wine::Run(launch).ExitCode;
    }
    Bytes NodeInfo() const { return Scene.NodeInfo(); }
    fixtures::DecodedNode Node(int node) const { return fixtures::DecodeNode(NodeInfo(), node); }
};

TEST(ArchiveBatchFiles, LogonShowsTheCallerOnline) {
    struct LogonCase {
        std::vector<std::string> Args;
        const char* User;
        const char* From;
        int Baud;
    };
    for (const LogonCase& c :
         {LogonCase{{"1", "14400", "AC/DC & Friends", "Lake Town, TX"}, "AC/DC & Friends", "Lake Town, TX", 14400},
          LogonCase{{"2", "", "Night Owl", ""}, "Night Owl", "", 0}}) {
        SCOPED_TRACE(c.User);
        ArchiveHost scene;
        const int node = std::stoi(c.Args[0]);
        ASSERT_EQ(scene.RunBatch("LOGON.BAT", c.Args), 0);
        EXPECT_TRUE(fixtures::NodeActive(scene.NodeInfo(), node));
        const fixtures::DecodedNode after = scene.Node(node);
        EXPECT_EQ(after.User, c.User);
        EXPECT_EQ(after.From, c.From);
        EXPECT_EQ(after.Baud, c.Baud);
        EXPECT_EQ(after.Operation, 3);
        EXPECT_EQ(after.Status, 0);
    }
}

TEST(ArchiveBatchFiles, LogonEndsWithPanelsetsExitCode) {
    ArchiveHost scene;
    const Bytes before = scene.NodeInfo();
    EXPECT_EQ(scene.RunBatch("LOGON.BAT", {"20", "2400", "Nobody", "Nowhere"}), 3) << "node 20 is not set up";
    EXPECT_EQ(scene.NodeInfo(), before);
}

TEST(ArchiveBatchFiles, LogoffBlanksTheCaller) {
    ArchiveHost scene;
    ASSERT_EQ(scene.RunBatch("LOGON.BAT", {"1", "14400", "Night Owl", "Lake Town"}), 0);
    ASSERT_EQ(scene.RunBatch("LOGOFF.BAT", {"1"}), 0);
    const fixtures::DecodedNode after = scene.Node(1);
    EXPECT_EQ(after.User, "");
    EXPECT_EQ(after.From, "");
    EXPECT_EQ(after.Baud, 0);
    EXPECT_EQ(after.Operation, 1);
    EXPECT_EQ(after.Status, 0);
}

TEST(ArchiveBatchFiles, WithoutANodeNothingChanges) {
    for (const char* name : {"LOGON.BAT", "LOGOFF.BAT"}) {
        ArchiveHost scene;
        const Bytes before = scene.NodeInfo();
        EXPECT_EQ(scene.RunBatch(name, {}), 0) << name;
        EXPECT_EQ(scene.NodeInfo(), before) << name;
    }
}

}  // namespace
}  // namespace panelset::wine
