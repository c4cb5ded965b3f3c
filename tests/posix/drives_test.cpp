#include "platform/posix/drives.h"

#include <gtest/gtest.h>

namespace panelset::posix {
namespace {

constexpr int DriveD = 3;
constexpr int DriveE = 4;

std::array<std::string, DriveCount> Roots(std::initializer_list<std::pair<int, const char*>> mapped) {
    std::array<std::string, DriveCount> roots;
    for (auto& [drive, root] : mapped) roots[drive] = root;
    return roots;
}

TEST(Drives, NormaliseHostPath) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"/", "/"},
        {"//a//b/", "/a/b"},
        {"/a/./b/../c", "/a/c"},
        {"/..", "/"},
        {"/a/../../b", "/b"},
        // Paths already in this form come back as they are; the rest differ by one step.
        {"/a/b", "/a/b"},
        {"/.a/..b/c.", "/.a/..b/c."},
        {"/a/b/", "/a/b"},
        {"/a/.", "/a"},
        {"/a/..", "/"},
        {"/a//b", "/a/b"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormaliseHostPath(c.in), c.out) << c.in;
}

TEST(Drives, CurrentDriveAndDirectory) {
    struct Case {
        std::array<std::string, DriveCount> roots;
        const char* cwd;
        int drive;
        const char* directory;
    };
    const Case cases[] = {
        {Roots({}), "/", DriveC, ""},
        {Roots({}), "/home/sysop/wc", DriveC, "HOME\\SYSOP\\WC"},
        {Roots({{DriveD, "/srv/bbs"}}), "/srv/bbs/wc/nodes", DriveD, "WC\\NODES"},
        {Roots({{DriveD, "/srv/bbs"}}), "/srv/bbs", DriveD, ""},
        // A root holds only whole names: /srv/bbsx is not below /srv/bbs.
        {Roots({{DriveD, "/srv/bbs"}}), "/srv/bbsx", DriveC, "SRV\\BBSX"},
        // The longest root wins; C: wins a tie.
        {Roots({{DriveD, "/srv"}, {DriveE, "/srv/bbs"}}), "/srv/bbs/wc", DriveE, "WC"},
        {Roots({{DriveC, "/srv"}, {DriveD, "/srv"}}), "/srv/wc", DriveC, "WC"},
        // Outside every root, with C: mapped elsewhere: the root of C:.
        {Roots({{DriveC, "/srv/c"}, {DriveD, "/srv/d"}}), "/tmp/x", DriveC, ""},
        // Host names that code page 437 can show are shown in it.
        {Roots({}), "/b\xC3\xBCro", DriveC, "B\x81RO"},
    };
    for (const auto& c : cases) {
        const DriveTable drives = MakeDriveTable(c.roots, c.cwd);
        EXPECT_EQ(drives.CurrentDrive, c.drive) << c.cwd;
        EXPECT_EQ(DosCurrentDirectory(drives), c.directory) << c.cwd;
    }
}

TEST(Drives, DosFormOfHostDirectory) {
    const DriveTable drives = MakeDriveTable(Roots({{DriveC, "/srv/c"}, {DriveD, "/srv/bbs"}}), "/srv/c");
    EXPECT_EQ(DosFormOfHostDirectory(drives, "/srv/bbs/Wc/bin/"), "D:\\Wc\\bin");
    EXPECT_EQ(DosFormOfHostDirectory(drives, "/srv/bbs"), "D:\\");
    EXPECT_EQ(DosFormOfHostDirectory(drives, "/srv/c/dos"), "C:\\dos");
    EXPECT_EQ(DosFormOfHostDirectory(drives, "/usr/bin"), std::nullopt);
}

}  // namespace
}  // namespace panelset::posix
