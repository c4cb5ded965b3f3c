// The BBS named once: -C/--bbs DIR runs as if started in DIR, the settings
// file's bbs stands in when no -C is given, --log and the settings file's
// log take the failure entries, and --where names every file of a run and
// where its name came from.
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/blackbox/host.h"
#include "tests/support/process.h"

namespace panelset::blackbox {
namespace {

// A host and a folder far from it to start the program in.
struct FarHost : Host {
    // PANELSET_CONFIG points at an empty settings file of the test's own, so a run takes nothing
    // from a settings file until a test rewrites panelset.conf. Elsewhere is a member, so it
    // exists by the time this body uses it.
    FarHost() {
        Elsewhere.MakeDir("start");
        Env["PANELSET_CONFIG"] = Elsewhere.Path("panelset.conf");
        Elsewhere.WriteText("panelset.conf", "");
    }
    // Env is copied at the time of the call, so a test may edit Env or panelset.conf between two
    // runs of the same host.
    RunResult RunFrom(const std::string& folder, const std::vector<std::string>& args) const {
        RunOptions options;
        options.WorkDir = folder;
        options.Env = Env;
        return RunProgram(args, options);
    }
    std::string Bbs() const { return Drive.Path("WC"); }
    ScratchDir Elsewhere{"elsewhere"};
};

// Looks at node 1 alone, the node that the updating runs in these tests name. NODEINFO.DAT is
// fetched anew on each call, so it must come after the run.
bool UserIs(const Host& host, const std::string& user) { return fixtures::DecodeNode(host.NodeInfo(), 1).User == user; }

TEST(BbsFolder, RunsAsIfStartedThere) {
    struct Case {
        const char* Name;
        std::vector<std::string> Before;  // the option and its folder; the start folder is Elsewhere/start
        bool Relative;
    } cases[] = {
        {"-C", {"-C"}, false},
        {"--bbs", {"--bbs"}, false},
        {"--bbs=", {}, false},
        {"relative", {"-C"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new host for each case: all of them store the same user name, so a shared one would
        // let an earlier case's update pass for a later one's.
        FarHost host;
        const std::string start = host.Elsewhere.Path("start");
        // The relative form is reckoned from the start folder, because that is the program's
        // working directory. With the BBS in /t/a/WC and the start in /t/b/start it would be
        // ../../a/WC.
        const std::string folder = c.Relative ? std::filesystem::relative(host.Bbs(), start).string() : host.Bbs();
        std::vector<std::string> args = c.Before;
        // An empty Before marks the joined form, where option and folder are a single argument;
        // the other cases pass the folder as an argument of its own.
        if (args.empty()) args.push_back("--bbs=" + folder);
        else args.push_back(folder);
        for (const char* more : {"--node", "1", "--user", "FAR AWAY", "--quiet"}) args.push_back(more);
        const RunResult run = host.RunFrom(start, args);
        EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
        EXPECT_TRUE(UserIs(host, "FAR AWAY"));
    }
}

TEST(BbsFolder, TheFailureEntryGoesThere) {
    FarHost host;
    // Without NODEINFO.DAT the run accepts its folder and then fails, which is what brings about a
    // failure entry.
    std::filesystem::remove(host.Drive.Path("WC/NODEINFO.DAT"));
    const RunResult run = host.RunFrom(host.Elsewhere.Path("start"), {"-C", host.Bbs(), "-n", "1", "-q"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(host.HasErrorLog());
    // Checking the start folder as well shows that the entry's default place follows -C and not
    // the folder the program was started in.
    EXPECT_FALSE(host.Elsewhere.Exists("start/PANELSET.ERR"));
}

TEST(BbsFolder, AFolderThatIsNoneIsRefused) {
    FarHost host;
    host.Elsewhere.WriteText("a-file", "x");
    const struct {
        std::string Folder, Line;
    } cases[] = {
        {host.Elsewhere.Path("missing"),
         "panelset: --bbs " + host.Elsewhere.Path("missing") + ": there is no such folder\n"},
        {host.Elsewhere.Path("a-file"), "panelset: --bbs " + host.Elsewhere.Path("a-file") + ": it is no folder\n"},
    };
    const Bytes before = host.NodeInfo();
    for (const auto& c : cases) {
        // Started in the real BBS folder on purpose: a run that fell back to its working directory
        // would find its files there and change node 1, and the comparison after the loop would
        // catch it.
        const RunResult run = host.RunFrom(host.Bbs(), {"-C", c.Folder, "-n", "1", "-u", "X"});
        EXPECT_EQ(run.ExitCode, 2);
        // The message says --bbs although the run was given -C; both spellings share one text.
        EXPECT_EQ(run.Stderr, c.Line);
        EXPECT_EQ(run.Stdout, "");
    }
    EXPECT_EQ(host.NodeInfo(), before);
}

TEST(BbsFolder, TheSettingsFileNamesItAndTheOptionWins) {
    FarHost host;
    host.Elsewhere.WriteText("panelset.conf", "bbs = " + host.Bbs() + "\n");
    RunResult run = host.RunFrom(host.Elsewhere.Path("start"), {"-n", "1", "-u", "FROM SETTINGS", "-q"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_TRUE(UserIs(host, "FROM SETTINGS"));

    // The leading newline moves the setting to the second line, so the \":2:\" expected below
    // shows that blank lines are counted.
    host.Elsewhere.WriteText("panelset.conf", "\nbbs = " + host.Elsewhere.Path("missing") + "\n");
    run = host.RunFrom(host.Elsewhere.Path("start"), {"-n", "1", "-u", "X", "-q"});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Stderr, "panelset: " + host.Elsewhere.Path("panelset.conf") +
                              ":2: bbs = " + host.Elsewhere.Path("missing") + ": there is no such folder\n");
    // The settings file still names the missing folder, so exit code 0 also shows that a bad bbs
    // line does no harm once -C is given.
    run = host.RunFrom(host.Elsewhere.Path("start"), {"-C", host.Bbs(), "-n", "1", "-u", "OPTION", "-q"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_TRUE(UserIs(host, "OPTION"));
}

TEST(ErrorLog, GoesWhereTheOptionOrTheSettingsFileSays) {
    for (bool fromOption : {true, false}) {
        SCOPED_TRACE(fromOption ? "--log" : "log =");
        FarHost host;
        std::filesystem::remove(host.Drive.Path("WC/NODEINFO.DAT"));
        std::vector<std::string> args = {"-C", host.Bbs(), "-n", "1", "-q"};
        if (fromOption) {
            // The relative name must lead to start/panelset.err even though -C names another
            // folder; the settings file case reaches the same file by its full path.
            args.insert(args.begin(), {"--log", "panelset.err"});  // from the folder started in
        } else {
            host.Elsewhere.WriteText("panelset.conf", "log = " + host.Elsewhere.Path("start/panelset.err") + "\n");
        }
        const RunResult run = host.RunFrom(host.Elsewhere.Path("start"), args);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Stderr.find('\n'), run.Stderr.size() - 1) << run.Stderr;
        // The entry must go to the named file instead of the BBS folder, not to both.
        EXPECT_FALSE(host.HasErrorLog());
        const std::vector<std::string> entry = LogLines(host.Elsewhere.ReadText("start/panelset.err"));
        ASSERT_FALSE(entry.empty());
    }
}

// The lines of --where, by what each names.
std::map<std::string, std::string> WhereLines(const std::string& text) {
    std::map<std::string, std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        const size_t colon = line.find(": ");
        // Appending keeps every line of a repeated label, such as several notes, run together
        // without a separator.
        lines[line.substr(0, colon)] += line.substr(colon + 2);
        at = end + 1;
    }
    return lines;
}

TEST(Where, NamesEveryFileAndWhereItsNameCameFrom) {
    FarHost host;
    host.Env.erase("PANELSET_DRIVE_C");
    host.Elsewhere.WriteText("dosbox.conf",
                             "[autoexec]\nmount d /media/cd -t cdrom\nmount e " + host.Elsewhere.Root() + "\n");
    host.Elsewhere.WriteText("panelset.conf", "bbs = " + host.Bbs() + "\ndrive C = " + host.Drive.Root() +
                                                  "\ndosbox = " + host.Elsewhere.Path("dosbox.conf") + "\n");
    host.Env["PANELSET_DRIVE_F"] = host.Elsewhere.Path("start");
    const std::string conf = host.Elsewhere.Path("panelset.conf");
    const RunResult run = host.RunFrom(host.Elsewhere.Path("start"), {"--where", "--log", "/tmp/x.err"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr, "");
    auto lines = WhereLines(run.Stdout);
    EXPECT_EQ(lines["settings file"], conf + " (PANELSET_CONFIG)");
    EXPECT_EQ(lines["BBS folder"], host.Bbs() + " (line 1 of " + conf + ")");
    EXPECT_EQ(lines["drive C"], host.Drive.Root() + " (line 2 of " + conf + ")");
    EXPECT_EQ(lines["drive E"], host.Elsewhere.Root() + " (line 3 of " + host.Elsewhere.Path("dosbox.conf") + ")");
    EXPECT_EQ(lines["drive F"], host.Elsewhere.Path("start") + " (PANELSET_DRIVE_F)");
    // count is used here because operator[] would add the label; elsewhere a missing label reads
    // as empty text and fails its comparison.
    EXPECT_EQ(lines.count("drive D"), 0u);
    EXPECT_NE(lines["note"].find("line 2: a CD-ROM mount of D: is skipped"), std::string::npos) << lines["note"];
    EXPECT_EQ(lines["log"], "/tmp/x.err (--log)");
    EXPECT_EQ(lines["MAKEWILD.DAT"], host.Bbs() + "/MAKEWILD.DAT (C:\\WC\\MAKEWILD.DAT, in the run's folder)");
    EXPECT_EQ(lines["NODEINFO.DAT"], host.Bbs() + "/NODEINFO.DAT (C:\\WC\\NODEINFO.DAT, named by MAKEWILD.DAT)");
    EXPECT_EQ(lines["watch"], "inotify on " + host.Bbs() + "/NODEINFO.DAT and its folder");
}

TEST(Where, SaysWhatIsMissingAndExitsWithOne) {
    struct Case {
        const char* Remove;
        // The report stops at the file that is missing, so its last label tells how far the run
        // came: without NODEINFO.DAT, MAKEWILD.DAT is still listed.
        const char* LastLine;  // the label of the last line on standard output
        const char* Reason;    // in the one line on standard error
    } cases[] = {
        {"WC/MAKEWILD.DAT", "log", "MAKEWILD.DAT"},
        {"WC/NODEINFO.DAT", "MAKEWILD.DAT", "NODEINFO.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Remove);
        FarHost host;
        std::filesystem::remove(host.Drive.Path(c.Remove));
        const RunResult run = host.RunFrom(host.Elsewhere.Path("start"), {"--where", "-C", host.Bbs()});
        EXPECT_EQ(run.ExitCode, 1);
        // The next line subtracts 2 from the size, which would wrap round on empty output.
        ASSERT_FALSE(run.Stdout.empty());
        // Searching from size - 2 passes over the final newline. In \"a: 1\\nlog: x\\n\", 12
        // characters, the search starts at 10, finds the newline at 4 and takes the line from 5.
        // With a single line, npos + 1 is 0 and the whole text is taken.
        const std::string last = run.Stdout.substr(run.Stdout.rfind('\n', run.Stdout.size() - 2) + 1);
        EXPECT_EQ(last.substr(0, last.find(':')), c.LastLine) << run.Stdout;
        EXPECT_EQ(run.Stderr.find('\n'), run.Stderr.size() - 1) << run.Stderr;
        EXPECT_NE(run.Stderr.find(c.Reason), std::string::npos) << run.Stderr;
    }
    FarHost host;
    const RunResult mixed = host.RunFrom(host.Bbs(), {"--where", "--node", "1"});
    EXPECT_EQ(mixed.ExitCode, 2);
    EXPECT_EQ(mixed.Stderr, "panelset: --where changes nothing and cannot go with --node; try --help\n");
}

// The machine's own /etc/panelset.conf, shown in a mount namespace of the
// test's own: a tmpfs over /etc there holds it, and the machine's /etc is
// never touched.
TEST(SettingsFile, TheMachinesOwnIsReadFromAnywhere) {
    // A trial run first, since a system may deny unprivileged users a namespace of their own.
    if (support::RunShell("unshare -rm true").ExitCode != 0)
        SKIP_OUTSIDE_CI("unshare -rm is refused here; no mount namespace to show /etc/panelset.conf in");
    FarHost host;
    // Drive C has to be mapped here too, because the host's Env is not handed to this run.
    host.Elsewhere.WriteText("etc.conf", "bbs = " + host.Bbs() + "\ndrive C = " + host.Drive.Root() + "\n");
    // env -i clears PANELSET_CONFIG and any drive variables, and cd / leaves the BBS unnamed by
    // the working directory, so /etc/panelset.conf is the only guide left. The && chain ends at
    // the first step that fails.
    const std::string script = "mount -t tmpfs none /etc && cp " +
                               support::ShellQuoted(host.Elsewhere.Path("etc.conf")) +
                               " /etc/panelset.conf && cd / && exec env -i " + support::ShellQuoted(PanelsetBinary()) +
                               " --list --json";
    // Quoted twice: the paths inside for the inner sh, then the whole script for the shell that
    // starts unshare.
    const support::ProcessResult run = support::RunShell("unshare -rm sh -c " + support::ShellQuoted(script));
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_NE(run.Stdout.find("\"nodes\":["), std::string::npos) << run.Stdout;
    EXPECT_NE(run.Stdout.find("ALICE BAKE"), std::string::npos) << run.Stdout;
    // The tmpfs went away with its namespace, so the copied file must not be visible out here.
    EXPECT_FALSE(std::filesystem::exists("/etc/panelset.conf"));
}

}  // namespace
}  // namespace panelset::blackbox
