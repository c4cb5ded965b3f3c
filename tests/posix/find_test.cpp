/*
 * Checks DOS wildcard searches over a real scratch directory. Most tests call Names, which runs
 * FindMatches on the drive table built in SetUp and returns the DOS names in the order found, with
 * the error on request. The last test goes through FindFirst and FindNext instead: these write
 * each match into the area given to SetTransferArea, so the area is set before the search starts,
 * and each FindNext overwrites the match before it.
 */
#include "platform/posix/find.h"

#include <cstring>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace panelset::posix {
namespace {

constexpr int DriveD = 3;
constexpr int DriveG = 6;

class Find : public ::testing::Test {
protected:
    void SetUp() override {
        tree.WriteText("makewild.dat", std::string(1280, 'x'));
        tree.WriteText("NODEINFO.DAT", "12345");
        tree.WriteText("extra.dat", "");
        tree.WriteText("readme", "r");
        tree.WriteText(".hidden.dat", "h");
        tree.WriteText("averylongname.data", "l");
        tree.MakeDir("nodes.dat");
        tree.MakeDir("sub");
        std::array<std::string, DriveCount> roots;
        roots[DriveD] = tree.Root();
        // This folder is never made, so G: is a mapped drive with nothing behind it, unlike E:,
        // which has no mapping at all.
        roots[DriveG] = tree.Root() + "/gone";
        drives = MakeDriveTable(roots, tree.Root());
    }

    std::vector<std::string> Names(const char* pattern, uint16_t attributes, uint16_t* error = nullptr) {
        const FindResult result = FindMatches(drives, HostDirectoryView(), pattern, attributes);
        if (error) *error = result.Error;
        std::vector<std::string> names;
        for (auto& entry : result.Matches) names.push_back(entry.DosName);
        return names;
    }

    support::ScratchDir tree{"posix"};
    DriveTable drives;
};

using List = std::vector<std::string>;

TEST_F(Find, MaskDecidesWhichEntriesCount) {
    // Entries come in the host names' byte order.
    EXPECT_EQ(Names("*.DAT", 0), (List{"NODEINFO.DAT", "EXTRA.DAT", "MAKEWILD.DAT"}));
    // The mask adds kinds to the plain files and doesn't select them alone. A leading dot makes a
    // host file hidden, and it comes first because "." sorts before capitals and capitals before
    // small letters.
    EXPECT_EQ(Names("*.DAT", AttrHidden), (List{".HIDDEN.DAT", "NODEINFO.DAT", "EXTRA.DAT", "MAKEWILD.DAT"}));
    EXPECT_EQ(Names("*.DAT", AttrDirectory), (List{"NODEINFO.DAT", "EXTRA.DAT", "MAKEWILD.DAT", "NODES.DAT"}));
    // The root of a drive has no "." or "..".
    EXPECT_EQ(Names("*.*", 247).size(), 8u);
    // A "*" without a dot matches only names that have no extension, so "*.*" is needed to get
    // them all.
    EXPECT_EQ(Names("*", 247), (List{"README", "SUB"}));
    // Read-only and archive entries are never masked out.
    chmod(tree.Path("readme").c_str(), 0444);
    EXPECT_EQ(Names("README", 0), (List{"README"}));
}

TEST_F(Find, DotEntriesBelowTheRoot) {
    tree.WriteText("sub/a.txt", "a");
    EXPECT_EQ(Names("D:\\SUB\\*.*", AttrDirectory), (List{".", "..", "A.TXT"}));
    EXPECT_EQ(Names("D:\\SUB\\*.*", 0), (List{"A.TXT"}));
    // The last part is taken as the entry to look for, so this finds ".." itself and doesn't list
    // the folder above.
    EXPECT_EQ(Names("D:\\SUB\\..", AttrDirectory), (List{".."}));
}

TEST_F(Find, NamedEntryIsFoundAsAnOpenFindsIt) {
    EXPECT_EQ(Names("makewild.dat", 0), (List{"MAKEWILD.DAT"}));
    EXPECT_EQ(Names("D:\\Nodeinfo.Dat", 0), (List{"NODEINFO.DAT"}));
    EXPECT_EQ(Names("SUB", 247), (List{"SUB"}));  // a directory counts when asked for
    tree.WriteText("Extra.dat", "");              // two spellings: the exact one only
    EXPECT_EQ(Names("Extra.dat", 0).size(), 1u);
}

TEST_F(Find, Failures) {
    struct Case {
        const char* pattern;
        uint16_t error;
    };
    // If the folder exists and nothing in it fits, the answer is DosNoMoreFiles. A missing drive
    // or folder, a pattern ending in a backslash and an empty pattern give DosPathNotFound.
    const Case cases[] = {
        {"*.TXT", DosNoMoreFiles},
        {"SUB", DosNoMoreFiles},  // a directory not asked for
        {"MISSING.DAT", DosNoMoreFiles},
        {"NOWHERE\\*.*", DosPathNotFound},
        {"E:\\*.*", DosPathNotFound},  // unmapped drive
        {"G:\\*.*", DosPathNotFound},  // mapped to a directory that is not there
        {"G:\\MAKEWILD.DAT", DosPathNotFound},
        {"G:\\.", DosPathNotFound},
        {"D:\\SUB\\", DosPathNotFound},
        {"", DosPathNotFound},
    };
    for (const auto& c : cases) {
        uint16_t error = 0;
        EXPECT_TRUE(Names(c.pattern, 0, &error).empty()) << c.pattern;
        EXPECT_EQ(error, c.error) << c.pattern;
    }
}

TEST_F(Find, AreaBytesAndFindNextThroughTheHostDrives) {
    FindArea area;
    // Filled with a value other than zero, so a name that isn't ended or a field left unwritten
    // can't pass for a correct one.
    std::memset(area.Bytes, 0xAA, sizeof area.Bytes);
    SetTransferArea(&area);
    const std::string pattern = support::DosName('C', tree.Path("*.dat"));
    ASSERT_EQ(FindFirst(pattern.c_str(), 0), DosSuccess);
    EXPECT_STREQ(reinterpret_cast<const char*>(area.Bytes + FindArea::NameOffset), "NODEINFO.DAT");
    EXPECT_EQ(area.Bytes[FindArea::AttributeOffset], AttrArchive);
    uint32_t firstSize;
    // Copied out byte by byte, since the size sits at a fixed offset in a byte array and need not
    // be aligned for a uint32_t.
    std::memcpy(&firstSize, area.Bytes + FindArea::SizeOffset, 4);
    EXPECT_EQ(firstSize, 5u);
    uint32_t sizes[3] = {};
    int found = 1;
    while (FindNext() == DosSuccess) {
        uint32_t size;
        std::memcpy(&size, area.Bytes + FindArea::SizeOffset, 4);
        // FindFirst delivered match 0, so counting starts at 1, and the three slots are just
        // enough for the three files that match.
        sizes[found++] = size;
    }
    EXPECT_EQ(found, 3);
    EXPECT_EQ(sizes[1], 0u);     // EXTRA.DAT
    EXPECT_EQ(sizes[2], 1280u);  // MAKEWILD.DAT
    EXPECT_EQ(FindNext(), DosNoMoreFiles);

    // A long name is still reported, cut to 12 bytes and ended.
    const std::string longName = support::DosName('C', tree.Path("avery*.*"));
    ASSERT_EQ(FindFirst(longName.c_str(), 0), DosSuccess);
    // "AVERYLONGNAME.DATA" loses its extension to the cut. Twelve bytes are what a full DOS name
    // takes: eight, the dot and three.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(area.Bytes + FindArea::NameOffset)), "AVERYLONGNAM");
}

}  // namespace
}  // namespace panelset::posix
