// The builders must put each field where the host keeps it: every other
// test trusts them.  Offsets here are written out as plain numbers on purpose.
#include <gtest/gtest.h>

#include "tools/bbs_fixtures.h"

namespace panelset::fixtures {
namespace {

// Builds MAKEWILD and node information images from plans and checks chosen bytes of them, with the
// decoders run on two of the images. The layout tests assert the image size before they index into
// it, then read length bytes, texts and words stored low byte first. The last test builds two
// images that differ only in seed and counts how often their bytes agree. The tests share no
// state.
TEST(Fixtures, MakewildVersion4Layout) {
    MakewildPlan plan;
    plan.VersionText = "4.10";
    plan.HeadingText = "HEAD";
    plan.NodeInfoDir = "C:\\WC\\";
    plan.FileAreaLimit = 0x1234;
    plan.ConferenceLimit = 0xfffe;
    Bytes b = BuildMakewild(plan);
    ASSERT_EQ(b.size(), 1536u);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 5), "4.10");
    EXPECT_EQ(b[99], 4);
    EXPECT_EQ(std::string(b.begin() + 100, b.begin() + 104), "HEAD");
    EXPECT_EQ(b[266], 6);
    EXPECT_EQ(std::string(b.begin() + 267, b.begin() + 273), "C:\\WC\\");
    EXPECT_EQ(b[1105], 0x34);
    EXPECT_EQ(b[1106], 0x12);
    EXPECT_EQ(b[1107], 0xfe);
    EXPECT_EQ(b[1108], 0xff);
}

TEST(Fixtures, MakewildVersion3LayoutAndShortFile) {
    MakewildPlan plan;
    plan.Layout = 3;
    plan.VersionText = "3.5";
    plan.HeadingText = "OLD";
    plan.FileAreaLimit = 1000;
    // 804 bytes end at index 803, so the word at 801 is whole and the next one keeps only its low
    // byte.
    plan.Length = 804;
    Bytes b = BuildMakewild(plan);
    ASSERT_EQ(b.size(), 804u);
    EXPECT_EQ(b[64], 3);
    EXPECT_EQ(std::string(b.begin() + 65, b.begin() + 68), "OLD");
    EXPECT_EQ(b[801] + 256 * b[802], 1000);
    DecodedMakewild decoded = DecodeMakewild(b, 3);
    EXPECT_EQ(decoded.ConferenceLimit, b[803] + 256u * 32) << "missing byte reads as a blank";
}

TEST(Fixtures, NodeInfoLayout) {
    NodeInfoPlan plan;
    plan.Nodes.resize(10);
    plan.Nodes[9] = {true, 3, 5, "USER NAME", -1, "FROM", 30, 0x9600};
    plan.Nodes[8].Active = false;
    Bytes b = BuildNodeInfo(plan);
    // One record stands ahead of the ten nodes, so node 9 starts at 241 * 10 = 2410.
    ASSERT_EQ(b.size(), 241u * 11);
    EXPECT_NE(b[7] & 2, 0) << "node 9: byte 7 of the map, mask 2";
    EXPECT_EQ(b[7] & 1, 0) << "node 8: byte 7 of the map, mask 1";
    std::size_t base = 241 * 10;
    EXPECT_EQ(b[base + 11], 3);
    EXPECT_EQ(b[base + 12], 5);
    EXPECT_EQ(b[base + 14], 9);
    EXPECT_EQ(std::string(b.begin() + base + 15, b.begin() + base + 24), "USER NAME");
    EXPECT_EQ(b[base + 40], 30);
    EXPECT_EQ(b[base + 126], 0x00);
    EXPECT_EQ(b[base + 127], 0x96);
    DecodedNode node = DecodeNode(b, 9);
    EXPECT_EQ(node.From.size(), 25u) << "a length above 25 decodes to 25 bytes";
    EXPECT_EQ(node.Baud, 38400);
}

TEST(Fixtures, FillerDependsOnPositionAndSeed) {
    NodeInfoPlan a, b;
    a.Nodes.resize(3);
    b.Nodes.resize(3);
    b.Seed = a.Seed + 1;
    Bytes x = BuildNodeInfo(a), y = BuildNodeInfo(b);
    int sameAsNextRecord = 0, sameAcrossSeeds = 0;
    // Four records make 964 bytes, so i + 241 reaches 963 at most. Unrelated bytes would agree
    // about 723 / 256, or three times, well under the limit of 20.
    for (std::size_t i = 0; i < 241 * 3; ++i) {
        sameAsNextRecord += x[i] == x[i + 241];
        sameAcrossSeeds += x[i] == y[i];
    }
    EXPECT_LT(sameAsNextRecord, 20) << "records must not repeat, or a misplaced write would go unseen";
    EXPECT_LT(sameAcrossSeeds, 20);
}

}  // namespace
}  // namespace panelset::fixtures
