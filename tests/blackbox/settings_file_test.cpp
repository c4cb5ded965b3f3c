// The settings file of the Linux program (PANELSET_CONFIG names it here, so
// that no test touches the machine's /etc/panelset.conf): its drive table,
// a DOSBox configuration's mounts, the environment's word over both, and
// the refusals that name the file and the line.
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

// A host whose drive C is known only from the settings under test.
struct SettingsHost : Host {
    // The member Settings is built before this body runs, although it is declared further down, so
    // its path can be used here.
    SettingsHost() {
        // With the environment's mapping gone, an update can reach the drive only through the
        // settings file; tests that want the mapping put it back themselves.
        Env.erase("PANELSET_DRIVE_C");
        Env["PANELSET_CONFIG"] = Settings.Path("panelset.conf");
    }
    // Const holds because only the file on disk changes. The text goes out as given, so the line
    // numbers in the expected refusals count from its first character.
    void WriteSettings(const std::string& text) const { Settings.WriteText("panelset.conf", text); }
    ScratchDir Settings{"settings"};
};

// The user text and node 1 must stay in step with Updated. The text is in capitals because the
// DOS-style line raises its values to capitals, and one comparison then serves both styles.
const std::vector<std::string> Update = {"--node", "1", "--user", "FROM SETTINGS", "--quiet"};

// Reads the file afresh on each call, so it tells whether the run wrote to this host's own drive.
bool Updated(const SettingsHost& host) { return fixtures::DecodeNode(host.NodeInfo(), 1).User == "FROM SETTINGS"; }

TEST(SettingsFile, ItsDriveLineMapsTheDrive) {
    SettingsHost host;
    // The comment and the blank line stand first to show that both are passed over before the
    // drive line is reached.
    host.WriteSettings("# the BBS drive\n\ndrive C = " + host.Drive.Root() + "\n");
    const RunResult run = host.Run(Update);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr, "");
    EXPECT_TRUE(Updated(host));
}

// A failure names the file as the settings map it, and gives no advice to
// map a drive the settings file maps.
TEST(SettingsFile, AFailureGivesNoAdviceForTheDriveItMaps) {
    SettingsHost host;
    host.WriteSettings("drive C = " + host.Drive.Root() + "\n");
    // The mapping itself works, so the run gets as far as the missing file and exits with 1, not
    // with the 2 of refused settings.
    std::filesystem::remove(host.Drive.Path("WC/NODEINFO.DAT"));
    const RunResult run = host.Run(Update);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find(host.Drive.Path("WC/NODEINFO.DAT")), std::string::npos) << run.Stderr;
    EXPECT_EQ(run.Stderr.find("unless mapped"), std::string::npos) << run.Stderr;
}

TEST(SettingsFile, TheEnvironmentOverridesItsDriveLine) {
    SettingsHost host;
    // The test never creates this folder, so the update can succeed only if the environment's
    // value wins.
    host.WriteSettings("drive C = " + host.Settings.Path("not-the-bbs") + "\n");
    host.Env["PANELSET_DRIVE_C"] = host.Drive.Root();
    const RunResult run = host.Run(Update);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_TRUE(Updated(host));
}

TEST(SettingsFile, ADosboxConfigurationGivesTheDrivesItsNodesMount) {
    SettingsHost host;
    // Lines of another section, a cdrom mount of another drive and plain DOS commands surround the
    // one mount that matters, whose folder is quoted and followed by an option. None of them may
    // spoil the mapping of C.
    host.Settings.WriteText("dosbox.conf",
                            "[sdl]\nfullscreen=false\n[autoexec]\nmount d /media/cdrom -t cdrom\n"
                            "mount c \"" +
                                host.Drive.Root() + "\" -t dir\nc:\ncd \\WC\n");
    host.WriteSettings("dosbox = " + host.Settings.Path("dosbox.conf") + "\n");
    const RunResult run = host.Run(Update);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr, "");
    EXPECT_TRUE(Updated(host));
}

struct RefusalCase {
    const char* Name;
    std::string Settings;  // "" for no settings file at all
    std::string Dosbox;
    // Starts with ":2: " when a line is at fault, or with ": " when the file as a whole cannot be
    // read.
    std::string Line;  // after "panelset: " and the file's name
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

class SettingsRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SettingsRefusal, OneLineNamesTheFileAndLineAndNothingChanges) {
    const RefusalCase& c = GetParam();
    SettingsHost host;
    // Drive C is mapped by the environment, so a missing mapping cannot be what stops the run.
    host.Env["PANELSET_DRIVE_C"] = host.Drive.Root();
    std::string file = host.Settings.Path("panelset.conf");
    // An empty text writes no file, yet PANELSET_CONFIG still names one, which is the Missing
    // case.
    if (!c.Settings.empty()) host.WriteSettings(c.Settings);
    if (!c.Dosbox.empty()) {
        host.Settings.WriteText("dosbox.conf", c.Dosbox);
        host.WriteSettings("log = /tmp/x.err\ndosbox = " + host.Settings.Path("dosbox.conf") + "\n");
        file = host.Settings.Path("dosbox.conf");
    }
    const Bytes before = host.NodeInfo();
    const RunResult run = host.Run(Update);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Stdout, "");
    EXPECT_EQ(run.Stderr, "panelset: " + file + c.Line + "\n");
    EXPECT_EQ(host.NodeInfo(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsRefusal,
    ::testing::Values(
        RefusalCase{"Malformed", "# fine\nbbs /srv\n", "",
                    ":2: not a setting: a line is \"key = value\", a comment after \"#\" or blank"},
        RefusalCase{"UnknownKey", "\n\n\nlogfile = /tmp/x\n", "",
                    ":4: unknown key \"logfile\" (the keys are bbs, drive A to Z, dosbox and log)"},
        RefusalCase{"Relative", "drive C = bbs\n", "", ":1: not an absolute name: \"bbs\" (a name here begins with /)"},
        RefusalCase{"Missing", "", "", ": cannot be read: No such file or directory"},
        RefusalCase{"DosboxRelativeMount", "", "[autoexec]\nmount c /srv\nmount d doors\n",
                    ":3: the folder \"doors\" is relative: DOSBox takes it from the folder it was started in, which "
                    "PANELSET cannot know; write it from / (or from ~)"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.Name); });

TEST(SettingsFile, TheDosStyleLineDoesNotReadIt) {
    SettingsHost host;
    host.Env["PANELSET_DRIVE_C"] = host.Drive.Root();
    // As settings this line would be refused with exit code 2; success shows that a command line
    // of slash switches ignores the file.
    host.WriteSettings("not a setting\n");
    const RunResult run = host.Run({"/N=1", "/U=FROM SETTINGS", "/Q"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_TRUE(Updated(host));
}

}  // namespace
}  // namespace panelset::blackbox
