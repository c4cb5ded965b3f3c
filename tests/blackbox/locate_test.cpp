// Finding the host: MAKEWILD.DAT in the current directory or along PATH,
// names matched case-blind, and NODEINFO.DAT wherever MAKEWILD.DAT says,
// through the drive table.
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/blackbox/host.h"
#include "tests/support/process.h"

namespace panelset::blackbox {
namespace {

const NodeChange UserSet{{}, {}, {}, "FOUND", {}, {}};

// Where the host is found, and where the update of node 2 must land.
struct FoundCase {
    const char* Name;
    std::string NodeInfoDir;  // as MAKEWILD.DAT names it
    std::string NodeInfo;     // the file that gets the update, relative to drive C
    // Moves the host's files and the run; `elsewhere` is a second folder
    // that lives as long as the run.
    std::function<void(Host&, const ScratchDir& elsewhere)> Setup;
};

void PrintTo(const FoundCase& c, std::ostream* os) { *os << c.Name; }

const FoundCase FoundCases[] = {
    {"FoundInCurrentDirectory", "C:\\WC\\", "WC/NODEINFO.DAT", [](Host&, const ScratchDir&) {}},
    // The current directory is named by the host without links: a drive
    // mapped through a symbolic link still holds it.
    {"DriveMappedThroughASymbolicLink", "C:\\WC\\", "WC/NODEINFO.DAT",
     [](Host& host, const ScratchDir& elsewhere) {
         ASSERT_EQ(symlink(host.Drive.Root().c_str(), elsewhere.Path("C").c_str()), 0);
         host.Env["PANELSET_DRIVE_C"] = elsewhere.Path("C");
     }},
    // ".." after a link climbs from where the link leads, not from the
    // folder the link is in: C: is REAL, though the folder as written
    // holds the current directory too.
    {"DriveMappedUpFromASymbolicLink", "C:\\WC\\", "REAL/WC/NODEINFO.DAT",
     [](Host& host, const ScratchDir&) {
         host.Drive.Write("REAL/WC/MAKEWILD.DAT", host.Drive.Read("WC/MAKEWILD.DAT"));
         host.Drive.Write("REAL/WC/NODEINFO.DAT", host.Drive.Read("WC/NODEINFO.DAT"));
         host.Drive.MakeDir("REAL/UNDER");
         ASSERT_EQ(symlink(host.Drive.Path("REAL/UNDER").c_str(), host.Drive.Path("LINK").c_str()), 0);
         host.Env["PANELSET_DRIVE_C"] = host.Drive.Path("LINK/..");
         host.WorkDir = "REAL/WC";
     }},
    {"FoundAlongPathWhenNotInCurrentDirectory", "C:\\WC\\", "WC/NODEINFO.DAT",
     [](Host& host, const ScratchDir&) {
         host.Drive.MakeDir("DOS");
         host.Drive.MakeDir("WORK");
         host.WorkDir = "WORK";
         host.Env["PATH"] = host.Drive.Path("DOS") + ":" + host.Drive.Path("WC");
     }},
    {"PathEntryWithTrailingSeparator", "C:\\WC\\", "WC/NODEINFO.DAT",
     [](Host& host, const ScratchDir&) {
         host.Drive.MakeDir("WORK");
         host.WorkDir = "WORK";
         host.Env["PATH"] = host.Drive.Path("WC") + "/";
     }},
    {"RootOfDriveC", "C:\\", "NODEINFO.DAT",
     [](Host& host, const ScratchDir&) {
         host.Drive.Write("MAKEWILD.DAT", host.Drive.Read("WC/MAKEWILD.DAT"));
         host.Drive.Write("NODEINFO.DAT", host.Drive.Read("WC/NODEINFO.DAT"));
         host.WorkDir = ".";
     }},
    // An empty directory in MAKEWILD.DAT means NODEINFO.DAT in the current
    // directory, even when MAKEWILD.DAT itself was found along PATH.
    {"EmptyNodeInfoDirMeansCurrentDirectory", "", "WORK/NODEINFO.DAT",
     [](Host& host, const ScratchDir&) {
         host.Drive.Write("WORK/NODEINFO.DAT", host.NodeInfo());
         host.WorkDir = "WORK";
         host.Env["PATH"] = host.Drive.Path("WC");
     }},
};

class Found : public ::testing::TestWithParam<FoundCase> {};

// The update lands in the file found, any other copy of the host's files
// stays as it was, and a successful run leaves no error log behind.
TEST_P(Found, UpdateLandsInTheNodeFileFound) {
    const FoundCase& c = GetParam();
    MakewildPlan config;
    config.NodeInfoDir = c.NodeInfoDir;
    Host host(config);
    ScratchDir elsewhere;
    c.Setup(host, elsewhere);
    if (::testing::Test::HasFatalFailure()) return;
    const Bytes before = host.Drive.Read(c.NodeInfo);
    ASSERT_FALSE(before.empty()) << c.NodeInfo;
    const Bytes untouched = host.NodeInfo();

    RunResult run = host.Run({"/N=2", "/U=FOUND", "/Q"});

    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr << host.ErrorLog();
    EXPECT_EQ(fixtures::DifferingOffsets(WithChange(before, 2, UserSet), host.Drive.Read(c.NodeInfo)),
              std::vector<std::size_t>{});
    if (c.NodeInfo != "WC/NODEINFO.DAT") {
        EXPECT_EQ(host.NodeInfo(), untouched) << "the update went to the other copy";
    }
    EXPECT_FALSE(host.Drive.Exists("WC/PANELSET.ERR"));
    EXPECT_FALSE(host.HasErrorLog());
}

INSTANTIATE_TEST_SUITE_P(Locate, Found, ::testing::ValuesIn(FoundCases),
                         [](const auto& info) { return std::string(info.param.Name); });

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
    ScratchDir drive;
    drive.Write("wc/makewild.dat", fixtures::BuildMakewild({}));
    drive.Write("wc/nodeinfo.dat", fixtures::BuildNodeInfo(StandardNodes()));
    RunOptions options{drive.Path("wc"), {{"PANELSET_DRIVE_C", drive.Root()}, {"PATH", "/usr/bin:/bin"}}, {}, 30};
    Bytes before = drive.Read("wc/nodeinfo.dat");
    RunResult run = RunProgram({"/N=2", "/U=FOUND", "/Q"}, options);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_EQ(drive.Read("wc/nodeinfo.dat"), WithChange(before, 2, UserSet));
}

// NODEINFO.DAT on another drive, mapped through the drive table.
TEST(Locate, NodeInfoOnDriveD) {
    MakewildPlan config;
    config.NodeInfoDir = "d:\\nodes\\";
    Host host(config);
    ScratchDir driveD;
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
    ScratchDir drive;
    support::ProcessSpec mkbbs;
    mkbbs.Argv = {MkbbsBinary(), drive.Path("WC")};
    ASSERT_EQ(support::RunProcess(mkbbs).ExitCode, 0);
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
    ScratchDir drive;
    auto mkbbs = [&](const std::string& options) {
        return support::RunShell(support::ShellQuoted(MkbbsBinary()) + " " + support::ShellQuoted(drive.Root()) + " " +
                                 options)
            .ExitCode;
    };
    RunOptions options{drive.Root(), {{"PANELSET_DRIVE_C", drive.Root()}, {"PATH", "/usr/bin:/bin"}}, {}, 30};

    ASSERT_EQ(mkbbs("--nodes 3 --heading 'My BBS' --nodeinfo-dir 'C:\\'"), 0);
    EXPECT_EQ(drive.Read("NODEINFO.DAT").size(), 241u * 4);
    RunResult run = RunProgram({"/N=2", "/U=X"}, options);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_NE(run.Screen.Inside(6).find("My BBS"), std::string::npos);
    EXPECT_EQ(RunProgram({"/N=3", "/Q"}, options).ExitCode, 3) << "node 3 has no record";

    ASSERT_EQ(mkbbs("--layout 3"), 0);
    run = RunProgram({"/N=1", "/Q"}, options);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Screen.Inside(20).find("version 4.x ONLY!"), std::string::npos) << run.Stdout;

    EXPECT_NE(mkbbs("--nodes 999"), 0);
    EXPECT_NE(mkbbs("--bogus"), 0);
}

}  // namespace
}  // namespace panelset::blackbox
