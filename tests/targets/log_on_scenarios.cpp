// The native manuals' log-on example: a caller named AC/DC stays on the
// display (a slash ends a value of PANELSET.COM's DOS-style line, so on DOS
// the name is cut there by design).
#include <gtest/gtest.h>

#include "tests/support/node_change.h"
#include "tests/targets/target.h"

namespace panelset::targets {
namespace {

const NativeTarget& Program() { return NativeTargetUnderTest(); }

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

}  // namespace
}  // namespace panelset::targets
