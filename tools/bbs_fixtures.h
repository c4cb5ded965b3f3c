// Builders for the host's two files, MAKEWILD.DAT and NODEINFO.DAT, made
// byte by byte from their layouts, and decoders that read them back.
//
// Every byte that PANELSET has no business reading or writing is a filler
// that depends on its position (and a seed), so a test can compare a file
// before and after a run and prove that nothing outside the fields moved.
// This is plain host code for tests and tools; it is not part of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace panelset::fixtures {

using Bytes = std::vector<uint8_t>;

// Deterministic, position-dependent filler byte.
uint8_t FillerByte(std::size_t position, uint32_t seed);

// ---- MAKEWILD.DAT ------------------------------------------------------

namespace makewild {
constexpr std::size_t VersionOffset = 0;
constexpr std::size_t VersionMax = 5;
constexpr std::size_t HeadingOffsetV4 = 99;
constexpr std::size_t HeadingOffsetV3 = 64;
constexpr std::size_t HeadingMax = 30;
constexpr std::size_t NodeInfoDirOffsetV4 = 266;
constexpr std::size_t NodeInfoDirMax = 65;
constexpr std::size_t FileAreaLimitOffsetV4 = 1105;
constexpr std::size_t ConferenceLimitOffsetV4 = 1107;
constexpr std::size_t FileAreaLimitOffsetV3 = 801;
constexpr std::size_t ConferenceLimitOffsetV3 = 803;
constexpr std::size_t BlockSize = 1280;  // what the program reads of the file
}  // namespace makewild

// A length byte of -1 means "the length of the text"; any other value is
// stored as it stands, so tests can write lengths that do not fit the field.
struct MakewildPlan {
    int Layout = 4;  // where the fields go: 4 or 3
    std::string VersionText = "4.10";
    int VersionLengthByte = -1;
    std::string HeadingText = "Sample Wildcat! BBS";
    int HeadingLengthByte = -1;
    std::string NodeInfoDir = "C:\\WC\\";  // version-4 layout only
    int NodeInfoDirLengthByte = -1;
    uint32_t FileAreaLimit = 500;  // low 16 bits are stored
    uint32_t ConferenceLimit = 250;
    std::size_t Length = 1536;  // whole file; a shorter file is cut there
    uint32_t Seed = 0x4d57;
};

Bytes BuildMakewild(const MakewildPlan& plan);

// What a reader of the version-4 (or -3) layout sees in a block, with the
// counted-text rule: length 0 or above the maximum gives an empty text.
struct DecodedMakewild {
    std::string VersionText, HeadingText, NodeInfoDir;
    uint32_t FileAreaLimit = 0, ConferenceLimit = 0;
};
DecodedMakewild DecodeMakewild(const Bytes& file, int layout);

// ---- NODEINFO.DAT ------------------------------------------------------

namespace nodeinfo {
constexpr std::size_t RecordSize = 241;
constexpr std::size_t ActiveMapOffset = 6;
constexpr std::size_t ActiveMapSize = 32;
constexpr std::size_t OperationOffset = 11;
constexpr std::size_t StatusOffset = 12;
constexpr std::size_t UserLengthOffset = 14;
constexpr std::size_t UserTextOffset = 15;
constexpr std::size_t FromLengthOffset = 40;
constexpr std::size_t FromTextOffset = 41;
constexpr std::size_t TextSlotSize = 25;
constexpr std::size_t BaudOffset = 126;
}  // namespace nodeinfo

struct NodePlan {
    bool Active = false;
    uint8_t Operation = 0;
    uint8_t Status = 0;
    std::string User;
    int UserLengthByte = -1;
    std::string From;
    int FromLengthByte = -1;
    uint16_t Baud = 0;
};

struct NodeInfoPlan {
    std::vector<NodePlan> Nodes;  // node n is Nodes[n]; record n + 1
    // Map bits of nodes that have no record: filler (true) or clear (false).
    bool FillUnusedMapBits = true;
    // Whole-file length; SIZE_MAX keeps 241 * (Nodes.size() + 1).
    std::size_t Length = SIZE_MAX;
    uint32_t Seed = 0x4e49;
};

Bytes BuildNodeInfo(const NodeInfoPlan& plan);

std::size_t NodeRecordOffset(int node);
bool NodeActive(const Bytes& file, int node);
std::size_t MapByteOffset(int node);  // file offset of the node's map byte
uint8_t MapMask(int node);

struct DecodedNode {
    uint8_t Operation = 0, Status = 0;
    uint8_t UserLengthByte = 0, FromLengthByte = 0;
    std::string User, From;  // decoded with the 25-byte cap
    uint16_t Baud = 0;
};
DecodedNode DecodeNode(const Bytes& file, int node);

// File offsets of a node record that the update may change: the five fields,
// the whole user and from slots included.
bool IsNodeFieldOffset(std::size_t recordOffset);

// Offsets at which two files differ; a length difference counts from the
// shorter length on.
std::vector<std::size_t> DifferingOffsets(const Bytes& before, const Bytes& after);

// ---- files and a sample host -------------------------------------------

Bytes ReadWholeFile(const std::string& path);  // empty when unreadable
bool WriteWholeFile(const std::string& path, const Bytes& bytes);

struct SampleBbsOptions {
    int NodeCount = 8;
    int Layout = 4;
    std::string HeadingText = "PANELSET Sample BBS";
    std::string NodeInfoDir = "C:\\WC\\";
};

// The node table of the sample: a few active nodes with users.
NodeInfoPlan SampleNodes(int nodeCount);

// Writes DIR/MAKEWILD.DAT and DIR/NODEINFO.DAT, never through a symbolic
// link nor into anything but a plain file; false with `problem` in words.
bool WriteSampleBbs(const std::string& dir, const SampleBbsOptions& options, std::string& problem);

}  // namespace panelset::fixtures
