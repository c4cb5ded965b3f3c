/*
 * Builds byte images of two binary host files from plan structs, decodes such images back into
 * fields, and writes a sample pair to disk. Each builder lays down position-dependent filler
 * first, stores the fields over it, and cuts the image to the planned length last. The decoders
 * read through the same offset constants, so a layout change has to suit both sides.
 * DifferingOffsets and IsNodeFieldOffset let a caller compare two images and sort the changes into
 * field and filler bytes. WriteSampleBbs joins the builders to the guarded open and write helpers
 * and reports failure in words.
 */
#include "tools/bbs_fixtures.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace panelset::fixtures {

uint8_t FillerByte(std::size_t position, uint32_t seed) {
    // A multiplicative hash: neighbouring bytes differ and a record moved by
    // any distance no longer matches its old content.
    uint32_t x = static_cast<uint32_t>(position) * 2654435761u + seed * 40503u + 0x9e37u;
    // Multiplication carries only upward, so the right shifts are what bring the high bits of the
    // product down into bits 8 to 15, the ones returned.
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<uint8_t>(x >> 8);
}

namespace {

Bytes FilledBytes(std::size_t length, uint32_t seed) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = FillerByte(i, seed);
    return bytes;
}

// Stores the whole text whatever the length byte claims, which lets a plan pair a text with a
// length that contradicts it. Nothing is clipped or bounds-checked here: the caller must make sure
// that offset + 1 + text.size() stays within the image.
void PutCountedText(Bytes& bytes, std::size_t offset, const std::string& text, int lengthByte) {
    bytes[offset] = static_cast<uint8_t>(lengthByte < 0 ? text.size() : lengthByte);
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

// Low byte first: 500 is 0x01F4 and is stored as F4 01.
void PutWord(Bytes& bytes, std::size_t offset, uint32_t value) {
    bytes[offset] = static_cast<uint8_t>(value & 0xff);
    bytes[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
}

// Reading past the end of a short file gives blanks, as the program's
// block is blank-filled before the read.
uint8_t ByteOrBlank(const Bytes& bytes, std::size_t offset) {
    return offset < bytes.size() ? bytes[offset] : uint8_t{32};
}

// The length byte itself may lie past the end and then reads as 32. That exceeds the maximum of 5
// or 30 and gives an empty text, but it is within the 65 of NodeInfoDir, which therefore decodes
// as 32 blanks when the file ends before offset 266.
std::string CountedText(const Bytes& bytes, std::size_t offset, std::size_t maximum) {
    std::size_t length = ByteOrBlank(bytes, offset);
    if (length == 0 || length > maximum) return {};
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(ByteOrBlank(bytes, offset + 1 + i));
    return text;
}

// Past the end both bytes are blanks, giving 32 + 256 * 32 = 8224 rather than zero.
uint32_t Word(const Bytes& bytes, std::size_t offset) {
    return ByteOrBlank(bytes, offset) + 256u * ByteOrBlank(bytes, offset + 1);
}

}  // namespace

// Any layout other than 3 takes the version-4 offsets, here and in DecodeMakewild, so the two
// agree on every value. The texts go in at full length, even beyond the field maximum, and then
// replace the filler behind the field.
Bytes BuildMakewild(const MakewildPlan& plan) {
    using namespace makewild;
    // Build a full-size image first so every field fits, then cut it.
    Bytes bytes = FilledBytes(std::max<std::size_t>(plan.Length, 1280), plan.Seed);
    PutCountedText(bytes, VersionOffset, plan.VersionText, plan.VersionLengthByte);
    if (plan.Layout == 3) {
        PutCountedText(bytes, HeadingOffsetV3, plan.HeadingText, plan.HeadingLengthByte);
        PutWord(bytes, FileAreaLimitOffsetV3, plan.FileAreaLimit);
        PutWord(bytes, ConferenceLimitOffsetV3, plan.ConferenceLimit);
    } else {
        PutCountedText(bytes, HeadingOffsetV4, plan.HeadingText, plan.HeadingLengthByte);
        PutCountedText(bytes, NodeInfoDirOffsetV4, plan.NodeInfoDir, plan.NodeInfoDirLengthByte);
        PutWord(bytes, FileAreaLimitOffsetV4, plan.FileAreaLimit);
        PutWord(bytes, ConferenceLimitOffsetV4, plan.ConferenceLimit);
    }
    // The cut may fall inside a field. With the version-4 layout, a limit of 500 and Length 1106,
    // only the low byte 244 at offset 1105 survives, and DecodeMakewild returns 244 + 256 * 32 =
    // 8436.
    bytes.resize(plan.Length);
    return bytes;
}

DecodedMakewild DecodeMakewild(const Bytes& file, int layout) {
    using namespace makewild;
    DecodedMakewild decoded;
    decoded.VersionText = CountedText(file, VersionOffset, VersionMax);
    if (layout == 3) {
        decoded.HeadingText = CountedText(file, HeadingOffsetV3, HeadingMax);
        decoded.FileAreaLimit = Word(file, FileAreaLimitOffsetV3);
        decoded.ConferenceLimit = Word(file, ConferenceLimitOffsetV3);
    } else {
        decoded.HeadingText = CountedText(file, HeadingOffsetV4, HeadingMax);
        decoded.NodeInfoDir = CountedText(file, NodeInfoDirOffsetV4, NodeInfoDirMax);
        decoded.FileAreaLimit = Word(file, FileAreaLimitOffsetV4);
        decoded.ConferenceLimit = Word(file, ConferenceLimitOffsetV4);
    }
    return decoded;
}

// Record 0 is the one holding the active map, so node 0 starts at 241 and node 3 at 241 * 4 = 964.
std::size_t NodeRecordOffset(int node) { return nodeinfo::RecordSize * static_cast<std::size_t>(node + 1); }

// Eight nodes share a byte, lowest bit first: node 10 is in byte 6 + 1 = 7 under mask 1 << 2 = 4.
// The 32 map bytes cover nodes 0 to 255; node 255 is the top bit of byte 37.
std::size_t MapByteOffset(int node) { return nodeinfo::ActiveMapOffset + static_cast<std::size_t>(node / 8); }

uint8_t MapMask(int node) { return static_cast<uint8_t>(1u << (node % 8)); }

// A file too short to hold the node's map byte counts the node as inactive.
bool NodeActive(const Bytes& file, int node) {
    std::size_t offset = MapByteOffset(node);
    return offset < file.size() && (file[offset] & MapMask(node)) != 0;
}

Bytes BuildNodeInfo(const NodeInfoPlan& plan) {
    using namespace nodeinfo;
    std::size_t natural = RecordSize * (plan.Nodes.size() + 1);
    // The image has room for every record even when the plan asks for a shorter file, so the field
    // writes below stay in bounds. With no nodes there is still record 0, which holds the whole
    // map.
    Bytes bytes = FilledBytes(std::max(natural, plan.Length == SIZE_MAX ? natural : plan.Length), plan.Seed);
    // This must come before the node loop, since clearing the map afterwards would wipe the bits
    // set there.
    if (!plan.FillUnusedMapBits) {
        std::fill_n(bytes.begin() + ActiveMapOffset, ActiveMapSize, uint8_t{0});
    }
    for (std::size_t n = 0; n < plan.Nodes.size(); ++n) {
        const NodePlan& node = plan.Nodes[n];
        int number = static_cast<int>(n);
        // The bit is forced either way because the filler may have left it set or clear. Only this
        // node's bit changes; its neighbours in the byte are kept.
        if (node.Active) bytes[MapByteOffset(number)] |= MapMask(number);
        else bytes[MapByteOffset(number)] &= static_cast<uint8_t>(~MapMask(number));
        std::size_t base = NodeRecordOffset(number);
        bytes[base + OperationOffset] = node.Operation;
        bytes[base + StatusOffset] = node.Status;
        // Clipping to 25 bytes keeps the user text within record offsets 15 to 39, so it can't run
        // into the from length at 40. With a length byte of -1 the clipped length is the one
        // stored.
        PutCountedText(bytes, base + UserLengthOffset, node.User.substr(0, TextSlotSize), node.UserLengthByte);
        PutCountedText(bytes, base + FromLengthOffset, node.From.substr(0, TextSlotSize), node.FromLengthByte);
        PutWord(bytes, base + BaudOffset, node.Baud);
    }
    if (plan.Length != SIZE_MAX) bytes.resize(plan.Length);
    return bytes;
}

// The record must lie wholly within the file, otherwise a default DecodedNode comes back, which
// looks like a record of zeros and empty texts. That check is what allows the plain indexing
// below.
DecodedNode DecodeNode(const Bytes& file, int node) {
    using namespace nodeinfo;
    DecodedNode decoded;
    std::size_t base = NodeRecordOffset(node);
    if (file.size() < base + RecordSize) return decoded;
    // An oversized length is capped rather than refused: a stored 200 yields all 25 slot bytes,
    // where CountedText would give an empty text. The raw length bytes are returned as well, so a
    // caller can still see the 200.
    auto text = [&](std::size_t lengthOffset) {
        std::size_t length = std::min<std::size_t>(file[base + lengthOffset], TextSlotSize);
        auto first = file.begin() + static_cast<std::ptrdiff_t>(base + lengthOffset + 1);
        return std::string(first, first + static_cast<std::ptrdiff_t>(length));
    };
    decoded.Operation = file[base + OperationOffset];
    decoded.Status = file[base + StatusOffset];
    decoded.UserLengthByte = file[base + UserLengthOffset];
    decoded.FromLengthByte = file[base + FromLengthOffset];
    decoded.User = text(UserLengthOffset);
    decoded.From = text(FromLengthOffset);
    decoded.Baud = static_cast<uint16_t>(file[base + BaudOffset] + 256 * file[base + BaudOffset + 1]);
    return decoded;
}

// Takes an offset within a record, so subtract NodeRecordOffset from a file offset first. The user
// and from slots adjoin and together cover 14 to 65. The map bytes in record 0 are not considered
// here.
bool IsNodeFieldOffset(std::size_t recordOffset) {
    using namespace nodeinfo;
    return recordOffset == OperationOffset || recordOffset == StatusOffset ||
           (recordOffset >= UserLengthOffset && recordOffset < UserTextOffset + TextSlotSize) ||
           (recordOffset >= FromLengthOffset && recordOffset < FromTextOffset + TextSlotSize) ||
           recordOffset == BaudOffset || recordOffset == BaudOffset + 1;
}

// Offsets come out in ascending order, and equal files give an empty list. Lengths 3 and 5 with
// the same first three bytes give 3 and 4.
std::vector<std::size_t> DifferingOffsets(const Bytes& before, const Bytes& after) {
    std::vector<std::size_t> offsets;
    std::size_t common = std::min(before.size(), after.size());
    for (std::size_t i = 0; i < common; ++i)
        if (before[i] != after[i]) offsets.push_back(i);
    for (std::size_t i = common; i < std::max(before.size(), after.size()); ++i) offsets.push_back(i);
    return offsets;
}

// A file that cannot be opened and one that is empty look the same to the caller.
Bytes ReadWholeFile(const std::string& path) {
    Bytes bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the expression so that it happens even after a short write. Its
    // result counts because buffered bytes may reach the file only then.
    return std::fclose(file) == 0 && written;
}

// Nodes from 4 on are default, inactive entries, and a count of zero or less gives no records.
NodeInfoPlan SampleNodes(int nodeCount) {
    static const NodePlan active[] = {
        {true, 1, 3, "SYSOP", -1, "Local console", -1, 0},
        {true, 2, 1, "JANE DOE", -1, "Springfield, IL", -1, 14400},
        {false, 0, 0, "", -1, "", -1, 0},
        {true, 4, 2, "JOHN SMITH", -1, "Portland, OR", -1, 38400},
    };
    NodeInfoPlan plan;
    plan.FillUnusedMapBits = false;
    for (int n = 0; n < nodeCount; ++n) {
        plan.Nodes.push_back(n < 4 ? active[n] : NodePlan{});
    }
    return plan;
}

namespace {

// Opens one of the sample's files for writing, never through a symbolic
// link (a folder that others can write to may hold one that points at any
// file of the user running the maker) and never anything but a plain file,
// which a FIFO or a device in its place is not.  -1 with `problem` set.
int OpenSampleFile(const std::string& path, std::string& problem) {
    // There is no O_TRUNC, so opening leaves existing content alone until WriteAll cuts it.
    // O_NONBLOCK makes a FIFO without a reader fail with ENXIO instead of hanging.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        problem = errno == ELOOP   ? path + " is a symbolic link; nothing written"
                  : errno == ENXIO ? path + " is not a plain file; nothing written"
                                   : "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat status {};
    // Checks the descriptor rather than the path, so the answer concerns the very file that was
    // opened. It also catches what the open lets through, such as a FIFO that has a reader.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = path + " is not a plain file; nothing written";
        close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const Bytes& bytes) {
    if (ftruncate(fd, 0) != 0) return false;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried and a partial one continues from where it stopped; a
        // result of 0 ends in failure, as looping on it might never finish.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Why the name cannot take a sample file as it stands, "" when it can: it
// is missing or a plain file.
std::string RefusedName(const std::string& path) {
    struct stat status {};
    // lstat looks at the link itself, not its target. Any lstat failure passes as acceptable here
    // and is left for the open to report.
    if (lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return {};
    return path +
           (S_ISLNK(status.st_mode) ? " is a symbolic link; nothing written" : " is not a plain file; nothing written");
}

}  // namespace

bool WriteSampleBbs(const std::string& dir, const SampleBbsOptions& options, std::string& problem) {
    MakewildPlan config;
    config.Layout = options.Layout;
    config.VersionText = options.Layout == 3 ? "3.90" : "4.10";
    config.HeadingText = options.HeadingText;
    config.NodeInfoDir = options.NodeInfoDir;
    const std::pair<std::string, Bytes> files[] = {
        {dir + "/MAKEWILD.DAT", BuildMakewild(config)},
        {dir + "/NODEINFO.DAT", BuildNodeInfo(SampleNodes(options.NodeCount))},
    };
    // Both names are looked at before either file is made or cut, so that a
    // refusal leaves the folder as it was; the opens refuse a link or a FIFO
    // put there meanwhile.
    for (const auto& [path, bytes] : files) {
        // The assignment also drops any text the caller passed in; the loops below run only while
        // this string is empty.
        problem = RefusedName(path);
        if (!problem.empty()) return false;
    }
    int fds[2] = {-1, -1};
    // Both files are opened before either is cut, so a failed second open leaves the first one's
    // old content in place.
    for (int i = 0; i < 2 && problem.empty(); ++i) fds[i] = OpenSampleFile(files[i].first, problem);
    for (int i = 0; i < 2 && problem.empty(); ++i) {
        if (!WriteAll(fds[i], files[i].second))
            problem = "cannot write " + files[i].first + ": " + std::strerror(errno);
    }
    for (int fd : fds) {
        // Runs after failures too: close is called before the string is tested, so each open
        // descriptor is released and the first problem is the one kept.
        if (fd >= 0 && close(fd) != 0 && problem.empty())
            problem = std::string("cannot write: ") + std::strerror(errno);
    }
    return problem.empty();
}

}  // namespace panelset::fixtures
