// Several nodes in one run of the program's own line: --node with numbers
// and ranges, --all, the first failure that stops the run and says which
// nodes were updated, and --list --node for some nodes only.
#include <fcntl.h>
#include <set>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

// The 251 nodes a file can hold, in the sample's states.
Host FullHost() { return Host(MakewildPlan{}, fixtures::SampleNodes(251)); }

// Holds no choice of nodes, so each test puts its own in front. The empty strings are real
// arguments that blank the two texts.
const std::vector<std::string> Reset = {"--operation", "1", "--user", "", "--from", "", "--baud", "0", "--quiet"};

// Takes its first list by value and extends that copy, so a shared constant such as Reset can be
// passed as the second list and stays as it is.
std::vector<std::string> With(std::vector<std::string> first, const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// The nodes whose record (or map bit) differs between the two files.
std::set<int> ChangedNodes(const Bytes& before, const Bytes& after) {
    // Node n's record starts at 241 * (n + 1): offset 482 gives 482 / 241 - 1 = 1, and so does
    // each offset up to 722. Differences in the display map are gathered as -1 and dropped at the
    // end, so the result holds node numbers only.
    std::set<int> nodes;
    for (std::size_t offset : fixtures::DifferingOffsets(before, after)) {
        if (offset >= fixtures::NodeRecordOffset(0)) nodes.insert(static_cast<int>(offset / 241 - 1));
        else nodes.insert(-1);  // record 0: the display map
    }
    nodes.erase(-1);
    return nodes;
}

// The run starts in the root folder, so only -C can lead it to the host's files. Each of the 251
// nodes is then decoded, from 0 to 250.
TEST(SeveralNodes, AllResetsEveryNodeFromAnywhere) {
    Host host = FullHost();
    RunOptions options;
    options.WorkDir = "/";
    options.Env = host.Env;
    const RunResult run = RunProgram(With({"-C", host.Drive.Path("WC"), "--all"}, Reset), options);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stdout + run.Stderr, "");
    const Bytes after = host.NodeInfo();
    for (int node = 0; node <= 250; ++node) {
        const fixtures::DecodedNode decoded = fixtures::DecodeNode(after, node);
        EXPECT_EQ(decoded.Operation, 1) << node;
        EXPECT_EQ(decoded.User, "") << node;
        EXPECT_EQ(decoded.Baud, 0) << node;
    }
}

TEST(SeveralNodes, AListAndRangesChangeThoseNodesOnly) {
    Host host = FullHost();
    const Bytes before = host.NodeInfo();
    const RunResult run = host.Run({"--node", "1-8,12,250", "--user", "CHANGED", "--quiet"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    // Comparing the whole set also shows that the gaps, 9 to 11 and 13 to 249, were left alone.
    EXPECT_EQ(ChangedNodes(before, host.NodeInfo()), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 12, 250}));
    for (int node : {1, 8, 12, 250}) EXPECT_EQ(fixtures::DecodeNode(host.NodeInfo(), node).User, "CHANGED");
}

// Another process holds node 100's record for longer than the retries
// last: the run stops there, and nothing after it is touched.
TEST(SeveralNodes, TheFirstFailureStopsTheRunAndSaysWhichWereUpdated) {
    Host host = FullHost();
    const Bytes before = host.NodeInfo();
    const std::string path = host.Drive.Path("WC/NODEINFO.DAT");
    // The lock needs a descriptor open for writing, and this one must stay open until the run has
    // ended, since closing it gives the lock up. The file's earlier state is read before the lock
    // is taken.
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    const LockAttempt lock = TryRecordLock(fd, path, fixtures::NodeRecordOffset(100), F_WRLCK);
    // Without the lock nothing would stop the run at node 100 and the checks below would mean
    // nothing, so the test ends here, after closing its descriptor.
    if (!lock.Held) {
        close(fd);
        return LockUnavailable(lock);
    }
    const RunResult run = host.Run(With({"--all"}, Reset));
    close(fd);
    EXPECT_EQ(run.ExitCode, 1);
    // A find from the right limited to position 0 matches only at the start of the text. The check
    // on the line feed further down allows just one, as the last character, so the message is a
    // single line.
    EXPECT_EQ(run.Stderr.rfind("panelset: node 100: ", 0), 0u) << run.Stderr;
    EXPECT_NE(run.Stderr.find("; nodes 0-99 were updated"), std::string::npos) << run.Stderr;
    EXPECT_EQ(run.Stderr.find('\n'), run.Stderr.size() - 1) << run.Stderr;
    const std::set<int> changed = ChangedNodes(before, host.NodeInfo());
    // The set must not be empty before its last element is read. That element is the highest
    // changed node; a record that already held the reset values would not appear in the set, so
    // node 99 is also checked by its own fields.
    ASSERT_FALSE(changed.empty());
    EXPECT_LE(*changed.rbegin(), 99);
    EXPECT_EQ(fixtures::DecodeNode(host.NodeInfo(), 99).Operation, 1);
}

TEST(SeveralNodes, ANodeNotSetUpIsExitThreeNamingIt) {
    Host host;  // nodes 0 to 3
    // Nodes 1 and 3 exist and are written before node 9 stops the run. Their changes stay in
    // place, and node 10, also not set up, is not the one named.
    const RunResult run = host.Run({"--node", "1,3,9,10", "--operation", "1", "--quiet"});
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(run.Stderr.rfind("panelset: node 9 is not set up by the host", 0), 0u) << run.Stderr;
    EXPECT_NE(run.Stderr.find("; nodes 1,3 were updated\n"), std::string::npos) << run.Stderr;
    EXPECT_EQ(fixtures::DecodeNode(host.NodeInfo(), 3).Operation, 1);
}

TEST(SeveralNodes, AListThatCannotBeUsedIsRefused) {
    const struct {
        std::vector<std::string> Args;
        // The part before "; try --help", which the comparison adds for each case.
        std::string Line;  // after "panelset: "
    } cases[] = {
        {{std::string("--all"), "--quiet"},
         "--all needs a change to make: --operation, --status, --user, --from, --baud or --deactivate"},
        {{"--all", "--node", "1", "-o", "1"}, "--all names every node and cannot go with --node"},
        {{"--node", "1-251", "-o", "1"},
         "--node \"1-251\" is no node number or list of them (such as 1-8,12) from 0 to 250"},
        {{"--node", "3-1", "-o", "1"},
         "--node \"3-1\" is no node number or list of them (such as 1-8,12) from 0 to 250"},
        {{"--node", "1,,2", "-o", "1"},
         "--node \"1,,2\" is no node number or list of them (such as 1-8,12) from 0 to 250"},
        {{"--node", "1-", "-o", "1"}, "--node \"1-\" is no node number or list of them (such as 1-8,12) from 0 to 250"},
        {{"--node", "x,1", "-o", "1"},
         "--node \"x,1\" is no node number or list of them (such as 1-8,12) from 0 to 250"},
        {{"--node", "x", "-o", "1"}, "--node \"x\" is not a whole number from 0 to 250"},
    };
    // One host serves all the cases, because a refused line must write nothing; a single
    // comparison after the loop covers them together.
    Host host;
    const Bytes before = host.NodeInfo();
    for (const auto& c : cases) {
        // A value with a comma or a dash, such as "x,1" or "1-", is refused in the words for
        // lists, while a lone "x" gets the words for a single number.
        const RunResult run = host.Run(c.Args);
        EXPECT_EQ(run.ExitCode, 2) << c.Line;
        EXPECT_EQ(run.Stderr, "panelset: " + c.Line + "; try --help\n");
    }
    EXPECT_EQ(host.NodeInfo(), before);
}

TEST(ChosenNodesList, ListsOnlyThoseNodesAsTableAndJson) {
    Host host;
    RunResult table = host.Run({"--list", "--node", "1,3"});
    EXPECT_EQ(table.ExitCode, 0) << table.Stderr;
    EXPECT_NE(table.Stdout.find("BOB"), std::string::npos) << table.Stdout;
    EXPECT_NE(table.Stdout.find("DAVE"), std::string::npos) << table.Stdout;
    // These names belong to nodes left out of the choice, so finding either would mean that the
    // list was not narrowed.
    EXPECT_EQ(table.Stdout.find("ALICE"), std::string::npos) << table.Stdout;
    EXPECT_EQ(table.Stdout.find("CAROL"), std::string::npos) << table.Stdout;

    RunResult json = host.Run({"--list", "--json", "--node", "2"});
    EXPECT_EQ(json.ExitCode, 0) << json.Stderr;
    // The comma after the number ends it, so node 2 cannot be mistaken for 20 or 200.
    EXPECT_NE(json.Stdout.find("{\"node\":2,"), std::string::npos) << json.Stdout;
    EXPECT_EQ(json.Stdout.find("{\"node\":1,"), std::string::npos) << json.Stdout;
    EXPECT_EQ(json.Stdout.substr(json.Stdout.size() - 3), "]}\n");

    // One chosen node that is not set up fails the list with exit code 3, even though node 2
    // exists.
    RunResult past = host.Run({"--list", "--node", "2,9"});
    EXPECT_EQ(past.ExitCode, 3);
    EXPECT_EQ(past.Stderr.rfind("panelset: node 9 is not set up by the host", 0), 0u) << past.Stderr;
}

}  // namespace
}  // namespace panelset::blackbox
