// The line on standard error of the native programs (Linux and Windows):
// whenever a run ends without an update, one line of plain words that names
// what failed in the host's own terms; nothing when the run succeeds.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <regex>

#include "tests/ci_mode.h"
#include "tests/support/line_pattern.h"
#include "tests/support/scratch_dir.h"
#include "tests/targets/target.h"

namespace panelset::targets {
namespace {

// Lays a host folder on disk, spoils one thing in it, runs the native program there and compares
// the exit code and the words on standard error with what that system should say. In the table
// cases the sample scene is laid first, Setup changes it, and after the run Line builds the
// expected words from the scene, because its folder names are known only at run time. The separate
// tests cover runs that stay silent, the error log and a lock held by another node. Paths, line
// ends and search wording come from the target, so one set of cases serves each native system.
const NativeTarget& Program() { return NativeTargetUnderTest(); }

// The line end is taken from the target, so the table's lines are written without one.
std::regex Pattern(const std::string& line) { return support::LinePattern(line, Program().LineEnd()); }

std::string File(const Scene& s, const std::string& relative) { return Program().FileInWords(s, relative); }
std::string Host(const Scene& s, const std::string& relative) { return Program().HostName(s, relative); }

// A file that is already gone is no error here, but any other failure to remove it throws and ends
// the test.
void Remove(const Scene& s, const std::string& relative) { std::filesystem::remove(s.Drive.Path(relative)); }

// Setup and Line are functions because both need the laid scene, which does not exist yet when the
// table is built.
struct WordsCase {
    const char* Name;
    std::vector<std::string> Args;
    int ExitCode;
    // After the scene is laid: what differs from the sample host.
    std::function<void(Scene&)> Setup;
    // The line, taken literally but for "<n>" (a number) and "<any>".
    std::function<std::string(const Scene&)> Line;
};

// GoogleTest finds this by its name and signature and prints the case name; otherwise it would
// dump the bytes of the struct.
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.Name; }

// Setup is called for every case, and calling an empty std::function would throw, so cases that
// change nothing name this instead.
void AsLaid(Scene&) {}

const WordsCase WordsCases[] = {
    {"FileNotFound",
     {"/N=1", "/Q"},
     1,
     [](Scene& s) { Remove(s, "WC/NODEINFO.DAT"); },
     [](const Scene& s) {
         return "panelset: cannot open " + File(s, "WC/NODEINFO.DAT") +
                ": file not found; check the NODEINFO.DAT folder that MAKEWILD.DAT names (" +
                Program().FolderName(s, "WC") + ")";
     }},
    {"PathNotFound",
     {"/N=1", "/Q"},
     1,
     [](Scene& s) {
         // The test has already laid the scene when Setup runs, so a changed setting reaches the
         // files only through a second Lay.
         s.NodeInfoFolder = "NOWHERE";
         Program().Lay(s);
     },
     [](const Scene& s) {
         return "panelset: cannot open " + File(s, "NOWHERE/NODEINFO.DAT") +
                ": path not found; check the NODEINFO.DAT folder that MAKEWILD.DAT names (" +
                Program().FolderName(s, "NOWHERE") + ")";
     }},
    {"NodeInfoIsADirectory",
     {"/N=1", "/Q"},
     1,
     [](Scene& s) {
         // The file has to go first, since a directory cannot be made under a name that a file
         // still holds.
         Remove(s, "WC/NODEINFO.DAT");
         s.Drive.MakeDir("WC/NODEINFO.DAT");
     },
     [](const Scene& s) {
         return "panelset: cannot open " + File(s, "WC/NODEINFO.DAT") + ": it is a directory, not a file";
     }},
    // The current directory, then the search path of the system.
    {"MakewildNowhere",
     {"/N=1", "/Q"},
     1,
     [](Scene& s) {
         // Both folders are made but left empty, so the search passes through each of them without
         // a find and must list them in this order.
         s.Drive.MakeDir("WORK");
         s.Drive.MakeDir("DOS");
         s.WorkDir = "WORK";
         Program().SearchAlso(s, "DOS");
     },
     [](const Scene& s) {
         return "panelset: cannot find MAKEWILD.DAT; searched " + Host(s, "WORK") + ", " + Host(s, "DOS") +
                Program().RestOfSearch(s);
     }},
    {"UnsupportedVersion",
     {"/N=1", "/Q"},
     1,
     [](Scene& s) {
         s.Config.VersionText = "3";
         Program().Lay(s);
     },
     [](const Scene& s) {
         return "panelset: " + Program().FoundHereInWords(s, "WC/MAKEWILD.DAT") + ": Unsupported MAKEWILD version: 3";
     }},
    {"NodeNotSetUp",
     {"/N=20", "/Q"},
     3,
     AsLaid,
     [](const Scene& s) {
         return "panelset: node 20 is not set up by the host: " + File(s, "WC/NODEINFO.DAT") +
                " holds 8 node records (nodes 0 to 7); let Wildcat! initialise the node first";
     }},
    {"NodeNotSetUpInAFileOfFour",
     {"/N=12", "/Q"},
     3,
     [](Scene& s) {
         // With four records the last node is 3, one less than the count, which shows that the
         // numbers in the message follow the file and are not fixed at 8 and 7.
         s.Nodes = fixtures::SampleNodes(4);
         Program().Lay(s);
     },
     [](const Scene& s) {
         return "panelset: node 12 is not set up by the host: " + File(s, "WC/NODEINFO.DAT") +
                " holds 4 node records (nodes 0 to 3); let Wildcat! initialise the node first";
     }},
    {"NumberTooLarge",
     {"/N=40000"},
     1,
     AsLaid,
     [](const Scene&) { return std::string("panelset: a number on the command line is too large for its field"); }},
    // A relative DOS name is shown with the host's name it stands for.
    {"ResponseFileUnreadable",
     {"@RESP.DIR"},
     1,
     [](Scene& s) { s.Drive.MakeDir("WC/RESP.DIR"); },
     [](const Scene& s) {
         return "panelset: cannot read the response file RESP.DIR (" + Host(s, "WC/RESP.DIR") +
                " on this host): it is a directory, not a file";
     }},
    // A log that cannot be written is told, whatever the screen shows.
    {"LogCannotBeWritten",
     {"/N=1", "/Q"},
     1,
     [](Scene& s) {
         // Two things fail in this run: the missing file is the reason for exit code 1, and a
         // directory standing where the log belongs adds the second half of the same line.
         Remove(s, "WC/NODEINFO.DAT");
         s.Drive.MakeDir("WC/PANELSET.ERR");
     },
     [](const Scene& s) {
         return "panelset: cannot open " + File(s, "WC/NODEINFO.DAT") +
                ": file not found; check the NODEINFO.DAT folder that MAKEWILD.DAT names (" +
                Program().FolderName(s, "WC") + "); the error log PANELSET.ERR (" + Host(s, "WC/PANELSET.ERR") +
                " on this host) could not be written: access denied";
     }},
    {"NoNodeSwitch",
     {"/B=2400", "/U=SOMEONE"},
     2,
     AsLaid,
     [](const Scene&) { return std::string("panelset: the command line has no /N= (the node number, 0-250)"); }},
    {"NoNodeSwitchBesideAnUnknownOne",
     {"/X=1"},
     2,
     AsLaid,
     [](const Scene&) { return std::string("panelset: the command line has no /N= (the node number, 0-250)"); }},
    {"NodeOutOfRange",
     {"/N=251"},
     2,
     AsLaid,
     [](const Scene&) { return std::string("panelset: node number 251 is outside 0-250"); }},
};

class FailureWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(FailureWords, OneLineNamesWhatFailed) {
    const WordsCase& c = GetParam();
    Scene scene;
    Program().Lay(scene);
    // Setup must come after Lay, which would otherwise put back what it removed.
    c.Setup(scene);
    // With an error code passed in, a path that cannot be examined gives false instead of an
    // exception; the code itself is not needed. A missing file and a directory both give false,
    // and the comparison of contents is then left out.
    std::error_code unreachable;
    const bool plainFile = std::filesystem::is_regular_file(scene.Drive.Path("WC/NODEINFO.DAT"), unreachable);
    const Bytes before = plainFile ? scene.NodeInfo() : Bytes{};

    const Outcome run = Program().Run(scene, c.Args);

    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Stdout;
    const std::string line = c.Line(scene);
    // regex_match has to cover the whole failure line, so a second line or extra words after the
    // expected ones fail the case.
    EXPECT_TRUE(std::regex_match(run.FailureLine, Pattern(line))) << "stderr: " << run.Stderr << "\nwanted: " << line;
    if (plainFile) {
        EXPECT_EQ(scene.NodeInfo(), before);
    }
}

// The case name becomes part of the test name, so names in the table must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FailureWords, ::testing::ValuesIn(WordsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FailureWordsStream, NothingWhenTheRunSucceedsOrHelpIsAskedFor) {
    Scene scene;
    Program().Lay(scene);
    struct Quiet {
        const char* Name;
        std::vector<std::string> Args;
    };
    // The three runs share one scene, so each starts from the file that the run before it left.
    for (const Quiet& q : {Quiet{"update", {"/N=1", "/U=SHOWN"}}, Quiet{"quiet update", {"/N=2", "/U=QUIET", "/Q"}},
                           Quiet{"empty command line", {}}}) {
        const Outcome run = Program().Run(scene, q.Args);
        EXPECT_EQ(run.ExitCode, 0) << q.Name;
        EXPECT_EQ(run.Stderr, "") << q.Name;
        // The name is turned into a std::string because comparing two char pointers would compare
        // addresses.
        if (std::string(q.Name) == "quiet update") {
            EXPECT_EQ(run.Stdout, "") << q.Name;
        }
    }
}

// The error log of a failing run: an existing one keeps its text and gets
// the entry after it; one whose name is a symbolic link, to a file or to
// nothing, gets no entry (the line says so), and the file it points to
// stays as it was or is not made.
TEST(FailureWordsStream, ErrorLogAppendedAndNeverThroughASymbolicLink) {
    struct LogCase {
        const char* Name;
        // Without Link, TargetExists speaks of the log file itself; with Link, of the file that
        // the link points to.
        bool Link, TargetExists;
    };
    for (const LogCase& c : {LogCase{"an existing log", false, true}, LogCase{"a link to a file", true, true},
                             LogCase{"a dangling link", true, false}}) {
        SCOPED_TRACE(c.Name);
        Scene scene;
        Program().Lay(scene);
        // Taking the file away makes the run fail, which gives it something to log.
        Remove(scene, "WC/NODEINFO.DAT");
        support::ScratchDir elsewhere;
        const std::string old = "an earlier entry\r\n";
        // For "a link to a file" the old text goes to "target" in the other folder; for "an
        // existing log" it goes straight to WC/PANELSET.ERR. The dangling link gets no file at
        // all.
        if (c.TargetExists) (c.Link ? elsewhere : scene.Drive).WriteText(c.Link ? "target" : "WC/PANELSET.ERR", old);
        if (c.Link) std::filesystem::create_symlink(elsewhere.Path("target"), scene.Drive.Path("WC/PANELSET.ERR"));
        const Outcome run = Program().Run(scene, {"/N=1", "/Q"});
        EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
        const std::string said = "; PANELSET.ERR is a symbolic link; no entry written" + Program().LineEnd();
        // The length is compared first because the subtraction is unsigned: a shorter line would
        // wrap round to a huge position and substr would throw.
        const bool saysLink = run.FailureLine.size() >= said.size() &&
                              run.FailureLine.substr(run.FailureLine.size() - said.size()) == said;
        EXPECT_EQ(saysLink, c.Link) << run.FailureLine;
        if (!c.Link) {
            const std::string log = scene.Drive.ReadText("WC/PANELSET.ERR");
            // Finding the old text at position 0 proves it was kept, and the search for the new
            // entry starts behind it, so old text cannot pass for a new entry.
            EXPECT_EQ(log.rfind(old, 0), 0u) << log;
            EXPECT_NE(log.find("ECode: ", old.size()), std::string::npos) << log;
        } else if (c.TargetExists) {
            EXPECT_EQ(elsewhere.ReadText("target"), old);
        } else {
            EXPECT_FALSE(elsewhere.Exists("target"));
        }
        // The link itself must survive too: replacing it with an ordinary file would leave the
        // target untouched and still be wrong.
        if (c.Link) {
            EXPECT_TRUE(std::filesystem::is_symlink(scene.Drive.Path("WC/PANELSET.ERR")));
        }
    }
}

// Another node keeps a record locked for longer than the retries last:
// record 0, or the node's own.
TEST(FailureWordsStream, LockThatOutlastsTheRetries) {
    struct Held {
        std::size_t Offset;
        std::vector<std::string> Args;
    };
    // Holding record 0 stops an update of node 1, although that node's own record is free.
    for (const Held& h :
         {Held{0, {"/N=1", "/U=REFUSED", "/Q"}}, Held{fixtures::NodeRecordOffset(2), {"/N=2", "/U=BLOCKED", "/Q"}}}) {
        SCOPED_TRACE(h.Offset);
        Scene scene;
        Program().Lay(scene);
        // Declared outside the block so that the result outlives the hold, which has to last for
        // the whole run.
        Outcome run;
        {
            const std::unique_ptr<RecordHold> hold = Program().HoldRecord(scene, h.Offset);
            // A lock that fails for an unexpected reason fails the test; only a file system
            // without record locks leads to the skip.
            if (!hold->Held && !hold->Unsupported) FAIL() << "the test could not take its lock: " << hold->Problem;
            if (!hold->Held) SKIP_OUTSIDE_CI("this file system takes no record locks: " << hold->Problem);
            run = Program().Run(scene, h.Args);
        }
        EXPECT_EQ(run.ExitCode, 1);
        const std::string line = "panelset: another program holds the records of " + File(scene, "WC/NODEINFO.DAT") +
                                 " (lock violation); gave up after 101 attempts over <n> seconds";
        // This must stop the test on a mismatch, because the number is cut out below on the
        // strength of the match.
        ASSERT_TRUE(std::regex_match(run.FailureLine, Pattern(line))) << run.Stderr;
        // The time in seconds and hundredths.
        EXPECT_TRUE(std::regex_search(run.FailureLine, std::regex(" over [0-9]+\\.[0-9][0-9] seconds")))
            << run.FailureLine;
        // " over " is 6 characters long, so the number starts at over + 6, and stod stops at the
        // space after it: " over 2.05 seconds" gives 2.05.
        const std::size_t over = run.FailureLine.rfind(" over ");
        const double seconds = std::stod(run.FailureLine.substr(over + 6));
        // The lower bound shows that the program really waited between attempts; the upper one
        // leaves room for a slow machine.
        EXPECT_GT(seconds, 1.0) << "the retries wait about two seconds in all";
        EXPECT_LT(seconds, 15.0);
    }
}

}  // namespace
}  // namespace panelset::targets
