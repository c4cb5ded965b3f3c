// The manual's own example scripts for a BBS's log-on and log-off events,
// run as a sysop runs them on a sample host, on every system: a log-off
// blanks both texts, and an example handed no node number changes nothing.
#include <gtest/gtest.h>

#include "tests/support/node_change.h"
#include "tests/targets/target.h"

namespace panelset::targets {
namespace {

const Target& Program() { return TargetUnderTest(); }

using Example = Target::Example;

TEST(ManualExamples, LogOffBlanksBothTexts) {
    if (!Program().Ready()) return;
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
    if (!Program().Ready()) return;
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
