// Finding the host: MAKEWILD.DAT in the current directory or along PATH,
// names matched case-blind, and NODEINFO.DAT wherever MAKEWILD.DAT says,
// through the drive table.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

const NodeChange UserSet{{}, {}, {}, "FOUND", {}, {}};

// Runs an update of node 2 and checks that the node file at `nodeinfo`
// (relative to drive C) received it.
void ExpectUpdateLands(const Host& host, const std::string& nodeinfo) {
    Bytes before = host.Drive.Read(nodeinfo);
    ASSERT_FALSE(before.empty()) << nodeinfo;
    RunResult run = host.Run({"/N=2", "/U=FOUND", "/Q"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr << host.ErrorLog();
    EXPECT_EQ(fixtures::DifferingOffsets(WithChange(before, 2, UserSet), host.Drive.Read(nodeinfo)),
              std::vector<std::size_t>{});
}

TEST(Locate, FoundInCurrentDirectory) {
    Host host;
    ExpectUpdateLands(host, "WC/NODEINFO.DAT");
}

// The current directory is named by the host without links: a drive mapped
// through a symbolic link still holds it.
TEST(Locate, DriveMappedThroughASymbolicLink) {
    Host host;
    ScratchDrive links;
    ASSERT_EQ(symlink(host.Drive.Root().c_str(), links.Path("C").c_str()), 0);
    host.Env["PANELSET_DRIVE_C"] = links.Path("C");
    ExpectUpdateLands(host, "WC/NODEINFO.DAT");
}

TEST(Locate, FoundAlongPathWhenNotInCurrentDirectory) {
    Host host;
    host.Drive.MakeDir("DOS");
    host.Drive.MakeDir("WORK");
    host.WorkDir = "WORK";
    host.Env["PATH"] = host.Drive.Path("DOS") + ":" + host.Drive.Path("WC");
    ExpectUpdateLands(host, "WC/NODEINFO.DAT");
    EXPECT_FALSE(host.Drive.Exists("WC/PANELSET.ERR"));
}

TEST(Locate, PathEntryWithTrailingSeparator) {
    Host host;
    host.Drive.MakeDir("WORK");
    host.WorkDir = "WORK";
    host.Env["PATH"] = host.Drive.Path("WC") + "/";
    ExpectUpdateLands(host, "WC/NODEINFO.DAT");
}

TEST(Locate, NotInCurrentDirectoryNorAlongPath) {
    Host host;
    host.Drive.MakeDir("DOS");
    host.Drive.MakeDir("WORK");
    host.WorkDir = "WORK";
    host.Env["PATH"] = host.Drive.Path("DOS");
    Bytes before = host.NodeInfo();
    RunResult run = host.Run({"/N=2", "/U=FOUND", "/Q"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Screen.Inside(20).find("Unable to locate MAKEWILD.DAT in the DOS path."), std::string::npos);
    EXPECT_NE(host.Drive.ReadText("WORK/PANELSET.ERR").find("Unable to locate MAKEWILD.DAT in the DOS path.\r\n"),
              std::string::npos)
        << "the log lies in the current directory";
    EXPECT_EQ(host.NodeInfo(), before);
}

// Host files copied from a DOS disk keep their upper-case names, but files
// created on Linux are often lower case: both must be found.
TEST(Locate, LowerCaseNamesOnDisk) {
    ScratchDrive drive;
    drive.Write("wc/makewild.dat", fixtures::BuildMakewild({}));
    drive.Write("wc/nodeinfo.dat", fixtures::BuildNodeInfo(StandardNodes()));
    RunOptions options{drive.Path("wc"), {{"PANELSET_DRIVE_C", drive.Root()}, {"PATH", "/usr/bin:/bin"}}, {}, 30};
    Bytes before = drive.Read("wc/nodeinfo.dat");
    RunResult run = RunProgram({"/N=2", "/U=FOUND", "/Q"}, options);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_EQ(drive.Read("wc/nodeinfo.dat"), WithChange(before, 2, UserSet));
}

TEST(Locate, RootOfDriveC) {
    MakewildPlan config;
    config.NodeInfoDir = "C:\\";
    Host host(config);
    host.Drive.Write("MAKEWILD.DAT", host.Drive.Read("WC/MAKEWILD.DAT"));
    host.Drive.Write("NODEINFO.DAT", host.Drive.Read("WC/NODEINFO.DAT"));
    host.WorkDir = ".";
    ExpectUpdateLands(host, "NODEINFO.DAT");
}

// An empty directory in MAKEWILD.DAT means NODEINFO.DAT in the current
// directory, even when MAKEWILD.DAT itself was found along PATH.
TEST(Locate, EmptyNodeInfoDirMeansCurrentDirectory) {
    MakewildPlan config;
    config.NodeInfoDir = "";
    Host host(config);
    host.Drive.Write("WORK/NODEINFO.DAT", host.NodeInfo());
    host.WorkDir = "WORK";
    host.Env["PATH"] = host.Drive.Path("WC");
    Bytes untouched = host.NodeInfo();
    ExpectUpdateLands(host, "WORK/NODEINFO.DAT");
    EXPECT_EQ(host.NodeInfo(), untouched);
}

// NODEINFO.DAT on another drive, mapped through the drive table.
TEST(Locate, NodeInfoOnDriveD) {
    MakewildPlan config;
    config.NodeInfoDir = "d:\\nodes\\";
    Host host(config);
    ScratchDrive driveD;
    driveD.Write("NODES/NODEINFO.DAT", fixtures::BuildNodeInfo(StandardNodes()));
    host.Env["PANELSET_DRIVE_D"] = driveD.Root();
    Bytes before = driveD.Read("NODES/NODEINFO.DAT");
    Bytes untouched = host.NodeInfo();
    RunResult run = host.Run({"/N=2", "/U=FOUND", "/Q"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_EQ(driveD.Read("NODES/NODEINFO.DAT"), WithChange(before, 2, UserSet));
    EXPECT_EQ(host.NodeInfo(), untouched);
}

// A drive that the table does not map does not exist.
TEST(Locate, UnmappedDriveFailsTheOpen) {
    MakewildPlan config;
    config.NodeInfoDir = "Q:\\NODES\\";
    Host host(config);
    RunResult run = host.Run({"/N=2", "/Q"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Screen.Inside(22).find("ECode error: 259, Element: 0"), std::string::npos) << run.Screen.Text();
}

// The sample that mkbbs writes works as its help text says.
TEST(Locate, MkbbsSampleAsDocumented) {
    ScratchDrive drive;
    std::string command = MkbbsBinary() + " " + drive.Path("WC");
    ASSERT_EQ(std::system(command.c_str()), 0);
    RunOptions options{drive.Path("WC"), {{"PANELSET_DRIVE_C", drive.Root()}, {"PATH", "/usr/bin:/bin"}}, {}, 30};
    Bytes before = drive.Read("WC/NODEINFO.DAT");
    RunResult run = RunProgram({"/N=2", "/B=9600", "/U=Guest", "/O=3", "/S=1"}, options);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_NE(run.Screen.Inside(23).find("NODEINFO.DAT is updated."), std::string::npos) << run.Stdout;
    EXPECT_EQ(fixtures::DecodeNode(drive.Read("WC/NODEINFO.DAT"), 2).User, "GUEST");
    EXPECT_NE(drive.Read("WC/NODEINFO.DAT"), before);
}

// The other mkbbs options, each seen through a run of panelset.
TEST(Locate, MkbbsOptions) {
    ScratchDrive drive;
    auto mkbbs = [&](const std::string& options) {
        return std::system((MkbbsBinary() + " " + drive.Root() + " " + options + " 2>/dev/null").c_str());
    };
    RunOptions options{drive.Root(), {{"PANELSET_DRIVE_C", drive.Root()}, {"PATH", "/usr/bin:/bin"}}, {}, 30};

    ASSERT_EQ(mkbbs("--nodes 3 --heading 'My BBS' --nodeinfo-dir 'C:\\'"), 0);
    EXPECT_EQ(drive.Read("NODEINFO.DAT").size(), 241u * 4);
    RunResult run = RunProgram({"/N=2", "/U=X"}, options);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_NE(run.Screen.Inside(6).find("My BBS"), std::string::npos);
    EXPECT_EQ(RunProgram({"/N=3", "/Q"}, options).ExitCode, 3) << "node 3 has no record";

    ASSERT_EQ(mkbbs("--version 3"), 0);
    run = RunProgram({"/N=1", "/Q"}, options);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Screen.Inside(20).find("version 4.x ONLY!"), std::string::npos) << run.Stdout;

    EXPECT_NE(mkbbs("--nodes 999"), 0);
    EXPECT_NE(mkbbs("--bogus"), 0);
}

}  // namespace
}  // namespace panelset::blackbox
