/*
 * Checks how DOS names are turned into host paths, against literal lists of host entries instead
 * of a real disk. The look-up tests build a DriveTable from per-drive roots and a host current
 * directory, then pass it to the resolver with a tree's View(). One test pins results in a table,
 * one settles which of two spellings of a directory wins, and one holds the quick answer to the
 * full walk. The last covers the parser alone, which takes neither table nor tree.
 */
#include "platform/posix/names.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/posix/fake_tree.h"

namespace panelset::posix {
namespace {

// Drive indexes count from A = 0, so D is 3 and DriveD + 2 below is F.
constexpr int DriveD = 3;

// Spellings that differ only in case are deliberate. The lower-case makewild.dat is listed first,
// yet "Makewild.Dat" must find MAKEWILD.DAT, so "first match" does not mean first in this list.
// /secret.txt lies outside /srv/bbs, to show whether ".." can climb out of D:.
const FakeTree Tree{{
    {"/", EntryKind::Directory},
    {"/wc", EntryKind::Directory},
    {"/wc/nodeinfo.dat", EntryKind::File},
    {"/wc/makewild.dat", EntryKind::File},
    {"/wc/MAKEWILD.DAT", EntryKind::File},
    {"/wc/data", EntryKind::File},
    {"/wc/DATA", EntryKind::Directory},
    {"/wc/DATA/log.txt", EntryKind::File},
    {"/srv", EntryKind::Directory},
    {"/srv/bbs", EntryKind::Directory},
    {"/srv/bbs/Nodes", EntryKind::Directory},
    {"/srv/bbs/Nodes/NodeInfo.Dat", EntryKind::File},
    {"/secret.txt", EntryKind::File},
}};

DriveTable Drives() {
    std::array<std::string, DriveCount> roots;
    roots[DriveD] = "/srv/bbs";
    // No entry of Tree is called /gone, so F: has a root that does not exist, while E: has no
    // root. Both must fail with the same error.
    roots[DriveD + 2] = "/gone";
    return MakeDriveTable(roots, "/wc");
}

TEST(Names, ResolveEntry) {
    struct Case {
        const char* dos;
        uint16_t error;
        const char* host;
    };
    // A missing last component gives DosFileNotFound; a missing directory before it, or a file in
    // its place, gives DosPathNotFound. So C:\WC\MISSING.DAT is the first kind and
    // C:\NOWHERE\NODEINFO.DAT the second.
    const Case cases[] = {
        {"C:\\WC\\NODEINFO.DAT", 0, "/wc/nodeinfo.dat"},
        {"c:/wc/NodeInfo.dat", 0, "/wc/nodeinfo.dat"},
        {"NODEINFO.DAT", 0, "/wc/nodeinfo.dat"},    // relative to C:\WC
        {"C:NODEINFO.DAT", 0, "/wc/nodeinfo.dat"},  // drive-relative, C: is current
        {"\\WC\\NODEINFO.DAT", 0, "/wc/nodeinfo.dat"},
        {"makewild.dat", 0, "/wc/makewild.dat"},   // exact name first...
        {"MAKEWILD.DAT", 0, "/wc/MAKEWILD.DAT"},   // ...in either case
        {"Makewild.Dat", 0, "/wc/MAKEWILD.DAT"},   // then the first case-blind match
        {"NODEINFO.DAT.", 0, "/wc/nodeinfo.dat"},  // a trailing dot names no extension
        {"data\\log.txt", 0, "/wc/DATA/log.txt"},  // the file "data" does not hide dir DATA
        {".\\..\\WC\\NODEINFO.DAT", 0, "/wc/nodeinfo.dat"},
        {"D:\\NODES\\NODEINFO.DAT", 0, "/srv/bbs/Nodes/NodeInfo.Dat"},
        {"D:NODES\\NODEINFO.DAT", 0, "/srv/bbs/Nodes/NodeInfo.Dat"},            // other drives stand at their root
        {"D:\\..\\..\\NODES\\NODEINFO.DAT", 0, "/srv/bbs/Nodes/NodeInfo.Dat"},  // ".." stops at the root
        {"D:\\..\\SECRET.TXT", DosFileNotFound, ""},                            // never the host's /secret.txt
        {"D:\\NODES\\..", 0, "/srv/bbs"},
        {"D:\\..", 0, "/srv/bbs"},
        {"C:\\WC\\MISSING.DAT", DosFileNotFound, ""},
        {"C:\\NOWHERE\\NODEINFO.DAT", DosPathNotFound, ""},
        {"C:\\WC\\NODEINFO.DAT\\X", DosPathNotFound, ""},  // a file is no directory
        {"E:\\NODEINFO.DAT", DosPathNotFound, ""},         // E: is not mapped
        {"F:\\NODEINFO.DAT", DosPathNotFound, ""},         // F: is mapped to nothing there
        {"C:\\WC\\", DosPathNotFound, ""},
        {"", DosFileNotFound, ""},
    };
    const DriveTable drives = Drives();
    for (const auto& c : cases) {
        const ResolvedEntry entry = ResolveEntry(drives, Tree.View(), c.dos);
        EXPECT_EQ(entry.Error, c.error) << c.dos;
        // The host path is compared only on success; the "" in the failing rows is a filler that
        // is not checked.
        if (c.error == 0) EXPECT_EQ(entry.HostPath, c.host) << c.dos;
    }
}

// /srv/WC and /srv/wc share one DOS name, and both hold the file, so only the returned path tells
// which directory was taken.
TEST(Names, TheCurrentDirectoryWinsOverAnotherSpelling) {
    const FakeTree tree{{
        {"/", EntryKind::Directory},
        {"/srv", EntryKind::Directory},
        {"/srv/WC", EntryKind::Directory},
        {"/srv/WC/MAKEWILD.DAT", EntryKind::File},
        {"/srv/wc", EntryKind::Directory},
        {"/srv/wc/MAKEWILD.DAT", EntryKind::File},
    }};
    std::array<std::string, DriveCount> roots;
    const DriveTable inLower = MakeDriveTable(roots, "/srv/wc");
    // The DOS form drops the host's case, the drive and the leading backslash. The checks below
    // depend on this name, hence ASSERT.
    ASSERT_EQ(DosCurrentDirectory(inLower), "SRV\\WC");
    EXPECT_EQ(ResolveEntry(inLower, tree.View(), "C:\\SRV\\WC\\MAKEWILD.DAT").HostPath, "/srv/wc/MAKEWILD.DAT");
    EXPECT_EQ(ResolveEntry(inLower, tree.View(), "MAKEWILD.DAT").HostPath, "/srv/wc/MAKEWILD.DAT");
    // Elsewhere the exact spelling comes first.
    const DriveTable atRoot = MakeDriveTable(roots, "/");
    EXPECT_EQ(ResolveEntry(atRoot, tree.View(), "C:\\SRV\\WC\\MAKEWILD.DAT").HostPath, "/srv/WC/MAKEWILD.DAT");
}

// Names that need no look-up are answered without the walk; the answer
// must be the walk's, field by field, wherever the run stands.
TEST(Names, TheDirectoryOfANameIsTheWalksWithOrWithoutLookingUp) {
    const FakeTree tree{{
        {"/", EntryKind::Directory},
        {"/srv", EntryKind::Directory},
        {"/srv/WC", EntryKind::Directory},
        {"/srv/wc", EntryKind::Directory},
        {"/srv/wc/nodes", EntryKind::Directory},
        {"/srv/wc/MAKEWILD.DAT", EntryKind::File},
        {"/srv/bbs", EntryKind::Directory},
        {"/srv/bbs/Nodes", EntryKind::Directory},
        {"/srv/d\xc3\xa9j\xc3\xa0", EntryKind::Directory},
    }};
    std::array<std::string, DriveCount> roots;
    roots[DriveD] = "/srv/bbs";
    std::array<std::string, DriveCount> rootsElsewhere = roots;
    // With C: rooted at /srv, the current directory /srv/wc is C:\WC, so "C:\WC\X" names it here
    // but not in the tables without this root.
    rootsElsewhere[DriveC] = "/srv";
    const DriveTable tables[] = {MakeDriveTable(roots, "/srv/wc"), MakeDriveTable(roots, "/"),
                                 MakeDriveTable(roots, "/srv/bbs/Nodes"), MakeDriveTable(rootsElsewhere, "/srv/wc"),
                                 MakeDriveTable(roots, "/srv/d\xc3\xa9j\xc3\xa0")};
    // Several names reach the current directory by detours: a trailing dot, doubled separators,
    // "." or "..". Others leave it, use another drive, or are malformed, such as a digit for the
    // drive letter.
    const char* names[] = {
        "MAKEWILD.DAT",
        "C:MAKEWILD.DAT",
        "C:\\SRV\\WC\\MAKEWILD.DAT",
        "c:/srv/wc/makewild.dat",
        "\\SRV\\WC\\",
        "C:\\SRV\\WC.\\X",
        "C:\\SRV\\\\WC\\.\\X",
        "C:\\SRV\\WC\\..\\X",
        "C:\\SRV\\WC\\NODES\\X",
        "C:\\SRV\\BBS\\X",
        "C:\\X",
        "C:\\",
        "D:\\NODES\\X",
        "D:X",
        "D:\\X",
        "E:\\X",
        ".\\X",
        "..\\X",
        "NODES\\X",
        "C:\\WC\\X",
        "C:\\SRV\\D\x82J\x85\\X",
        "1:\\X",
        "",
        "X\\",
    };
    for (const DriveTable& drives : tables) {
        for (const char* name : names) {
            const ResolvedName quick = ResolveDirectoryOf(drives, tree.View(), name);
            const ResolvedName walked = ResolveDirectoryByWalking(drives, tree.View(), name);
            // All fields are compared even when both calls fail, so the two must also agree on
            // what they leave in a failed result.
            EXPECT_EQ(quick.Error, walked.Error) << name;
            EXPECT_EQ(quick.HostDirectory, walked.HostDirectory) << name;
            EXPECT_EQ(quick.AtDriveRoot, walked.AtDriveRoot) << name;
            EXPECT_EQ(quick.Final, walked.Final) << name;
            EXPECT_EQ(quick.UncheckedRoot, walked.UncheckedRoot) << name;
        }
    }
}

TEST(Names, ParseDosName) {
    const DosName parsed = ParseDosName("d:\\a/b\\\\c");
    EXPECT_EQ(parsed.Drive, DriveD);
    EXPECT_TRUE(parsed.FromRoot);
    EXPECT_EQ(parsed.Components, (std::vector<std::string>{"a", "b", "c"}));
    // -1 means no drive was given; 0 could not, being the index of A.
    EXPECT_EQ(ParseDosName("X").Drive, -1);
    // A trailing separator leaves an empty last component, which keeps "dir\" apart from "dir",
    // whereas the doubled one inside "b\\c" above adds none.
    EXPECT_EQ(ParseDosName("dir\\").Components, (std::vector<std::string>{"dir", ""}));
}

}  // namespace
}  // namespace panelset::posix
