// The manual's own example scripts for a BBS's log-on and log-off events,
// run as a sysop runs them on a sample host: a caller named AC/DC stays on
// the display, a log-off blanks both texts, and an example handed no node
// number changes nothing.
#include <gtest/gtest.h>

#include "tests/support/node_change.h"
#include "tests/targets/target.h"

namespace panelset::targets {
namespace {

const Target& Program() { return TargetUnderTest(); }

using Example = Target::Example;

struct LogOnCase {
    int Node;
    std::string Caller;
};

TEST(ManualExamples, LogOnKeepsACallerNamedACDCOnTheDisplay) {
    for (const LogOnCase& c : {LogOnCase{0, "AC/DC"}, LogOnCase{1, "AC/DC"}, LogOnCase{1, "Night Owl"}}) {
        SCOPED_TRACE(c.Caller + " on node " + std::to_string(c.Node));
        Scene scene;
        Program().Lay(scene);
        const Bytes before = scene.NodeInfo();
        EXPECT_EQ(Program().RunExample(scene, Example::LogOn, {std::to_string(c.Node), c.Caller}), 0);
        // On the display, online and in a door, with the caller's name as given.
        EXPECT_EQ(fixtures::DifferingOffsets(support::WithChange(before, c.Node, {true, 3, 3, c.Caller, {}, {}}),
                                             scene.NodeInfo()),
                  std::vector<std::size_t>{});
    }
}

TEST(ManualExamples, LogOffBlanksBothTexts) {
    for (int node : {0, 1}) {
        SCOPED_TRACE(node);
        Scene scene;
        Program().Lay(scene);
        const Bytes before = scene.NodeInfo();
        EXPECT_EQ(Program().RunExample(scene, Example::LogOff, {std::to_string(node)}), 0);
        EXPECT_EQ(
            fixtures::DifferingOffsets(support::WithChange(before, node, Program().LogOffChange()), scene.NodeInfo()),
            std::vector<std::size_t>{});
    }
}

TEST(ManualExamples, WithoutANodeNothingChanges) {
    for (const Example example : {Example::LogOn, Example::LogOff}) {
        for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"", "AC/DC"}}) {
            SCOPED_TRACE(std::string(example == Example::LogOn ? "log-on" : "log-off") + " with " +
                         std::to_string(words.size()) + " words");
            Scene scene;
            Program().Lay(scene);
            const Bytes before = scene.NodeInfo();
            const int exitCode = Program().RunExample(scene, example, words);
            if (const std::optional<int> refusal = Program().ExampleRefusal()) EXPECT_EQ(exitCode, *refusal);
            EXPECT_EQ(scene.NodeInfo(), before);
        }
    }
}

}  // namespace
}  // namespace panelset::targets
