// Another node holds NODEINFO.DAT open and locks a record while PANELSET
// runs, and a host tool replaces the file meanwhile.
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "tests/ci_mode.h"
#include "tests/support/node_change.h"
#include "tests/targets/target.h"

namespace panelset::targets {
namespace {

const NativeTarget& Program() { return NativeTargetUnderTest(); }

// A host tool replaces NODEINFO.DAT (a new copy renamed over it) or removes
// it while panelset, holding the old file open, waits for a node's lock.
// Renamed over: the update goes to the new file.  Removed: the run fails
// saying so, and creates nothing.
TEST(Contention, AFileReplacedWhileTheRunWaitsGetsTheUpdateOrTheRunSaysSo) {
    for (bool renamedOver : {true, false}) {
        SCOPED_TRACE(renamedOver ? "renamed over" : "removed");
        Scene scene;
        Program().Lay(scene);
        const std::string path = scene.Drive.Path("WC/NODEINFO.DAT");
        const Bytes replacement = support::WithChange(scene.NodeInfo(), 2, {{}, {}, {}, {}, "NEW COPY", {}});
        const std::unique_ptr<RecordHold> hold = Program().HoldRecord(scene, fixtures::NodeRecordOffset(2));
        if (!hold->Held && !hold->Unsupported) FAIL() << "the test could not take its lock: " << hold->Problem;
        if (!hold->Held) SKIP_OUTSIDE_CI("this file system takes no record locks: " << hold->Problem);
        // The watch is set before the run starts, so that its first read is seen.
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_ACCESS), 0);

        auto run = std::async(std::launch::async, [&scene] {
            return Program().Run(scene, {"/N=2", "/U=FOLLOWED", "/Q"});
        });
        struct pollfd read {
            watch, POLLIN, 0
        };
        const bool opened = poll(&read, 1, 30000) == 1;
        close(watch);
        if (renamedOver) {
            scene.Drive.Write("WC/NODEINFO.NEW", replacement);
            EXPECT_EQ(std::rename(scene.Drive.Path("WC/NODEINFO.NEW").c_str(), path.c_str()), 0);
        } else {
            EXPECT_EQ(unlink(path.c_str()), 0);
        }
        hold->Release();
        const Outcome result = run.get();
        ASSERT_TRUE(opened) << "panelset never read NODEINFO.DAT: " << result.Stderr;

        if (renamedOver) {
            EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
            EXPECT_EQ(fixtures::DifferingOffsets(
                          support::WithChange(replacement, 2, {true, {}, {}, "FOLLOWED", {}, {}}), scene.NodeInfo()),
                      std::vector<std::size_t>{});
            continue;
        }
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_NE(result.FailureLine.find("NODEINFO.DAT was replaced or removed during the update; cannot open"),
                  std::string::npos)
            << result.Stderr;
        EXPECT_NE(
            scene.Drive.ReadText("WC/PANELSET.ERR").find("NODEINFO.DAT was replaced or removed during the update\r\n"),
            std::string::npos);
        EXPECT_FALSE(scene.Drive.Exists("WC/NODEINFO.DAT"));
    }
}

}  // namespace
}  // namespace panelset::targets
