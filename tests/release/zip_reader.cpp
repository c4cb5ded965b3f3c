/*
 * Turns the bytes of a ZIP file into an Archive that keeps the header fields as stored.
 * ReadArchive finds the end record from the back, takes the directory offset from it and walks the
 * central entries; ReadLocal then follows each entry's offset to its local header and copies the
 * member's stored bytes. Cursor does the reading but checks nothing by itself, so callers ask Has
 * before each header or variable part. Reading stops at the first failure, with the reason in the
 * error text and the entries read so far still in the result.
 */
#include "tests/release/zip_reader.h"

#include <array>
#include <fstream>
#include <iterator>

namespace ziptest {
namespace {

constexpr uint32_t LocalSignature = 0x04034B50, CentralSignature = 0x02014B50, EndSignature = 0x06054B50,
                   Zip64EndSignature = 0x06064B50, Zip64LocatorSignature = 0x07064B50;

class Cursor {
public:
    Cursor(const Bytes& file, std::size_t at) : file_(file), at_(at) {}
    // The position is compared first because the subtraction is unsigned: at 12 in a 10-byte file,
    // 10 - 12 would wrap to a huge count and pass.
    bool Has(std::size_t count) const { return at_ <= file_.size() && file_.size() - at_ >= count; }
    uint16_t Word() {
        uint16_t value = static_cast<uint16_t>(file_[at_] | file_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    uint32_t Long() {
        // The low half is read in its own statement, since C++ does not fix which operand of |
        // runs first. Bytes 50 4B 03 04 give 0x4B50, then 0x0403 shifted up: 0x04034B50.
        uint32_t low = Word();
        return low | static_cast<uint32_t>(Word()) << 16;
    }
    std::string Text(std::size_t count) {
        std::string text(file_.begin() + static_cast<std::ptrdiff_t>(at_),
                         file_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
        at_ += count;
        return text;
    }
    std::size_t At() const { return at_; }

private:
    const Bytes& file_;
    std::size_t at_;
};

bool ReadLocal(const Bytes& file, Entry& entry, std::string& error) {
    Cursor in(file, entry.LocalOffset);
    // 30 is the fixed part: the signature, five words, three longs and two lengths (4 + 10 + 12 +
    // 4). One check covers every read down to ExtraLength.
    if (!in.Has(30) || in.Long() != LocalSignature) {
        error = "no local header at " + std::to_string(entry.LocalOffset);
        return false;
    }
    Header& local = entry.Local;
    local.VersionNeeded = in.Word();
    local.Flags = in.Word();
    local.Method = in.Word();
    local.Time = in.Word();
    local.Date = in.Word();
    local.Crc = in.Long();
    local.CompressedSize = in.Long();
    local.Size = in.Long();
    const uint16_t nameLength = in.Word();
    local.ExtraLength = in.Word();
    if (!in.Has(nameLength + local.ExtraLength)) {
        error = "local header of " + entry.Central.Name + " runs past the end";
        return false;
    }
    local.Name = in.Text(nameLength);
    // Called only to move past the extra field, so that the cursor stands on the first data byte.
    in.Text(local.ExtraLength);
    // The length comes from the central directory; the local CompressedSize is kept as read and
    // not compared here.
    if (!in.Has(entry.Central.CompressedSize)) {
        error = "data of " + entry.Central.Name + " runs past the end";
        return false;
    }
    const auto start = file.begin() + static_cast<std::ptrdiff_t>(in.At());
    entry.Data.assign(start, start + entry.Central.CompressedSize);
    return true;
}

}  // namespace

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Crc32(const Bytes& data) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // One step per bit, lowest bit first. For n = 128, seven shifts bring c to 1 and the
            // eighth step leaves 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    // The low byte of the running value, mixed with the data byte, picks the table entry. Empty
    // data skips the loop and yields 0.
    for (uint8_t byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

Archive ReadArchive(const Bytes& file, std::string& error) {
    Archive archive;
    error.clear();
    // The end record is the last one in the file; without a comment it is
    // exactly the last 22 bytes.
    std::size_t end = std::string::npos;
    // An unsigned index is never below 0, so the condition tests only the file size and the break
    // at 0 ends the search. Files under 22 bytes never enter the loop.
    for (std::size_t at = file.size() >= 22 ? file.size() - 22 : 0; file.size() >= 22; --at) {
        if (Cursor(file, at).Long() == EndSignature) {
            end = at;
            break;
        }
        if (at == 0) break;
    }
    if (end == std::string::npos) {
        error = "no end of central directory record";
        return archive;
    }
    for (std::size_t at = 0; at + 4 <= file.size(); ++at) {
        const uint32_t word = Cursor(file, at).Long();
        if (word == Zip64EndSignature || word == Zip64LocatorSignature) archive.HasZip64Records = true;
    }
    // No Has is needed: the search began 22 bytes before the end, and the signature plus the
    // fields below take exactly 22.
    Cursor in(file, end + 4);
    archive.Disk = in.Word();
    archive.DirectoryDisk = in.Word();
    archive.EntriesOnDisk = in.Word();
    archive.TotalEntries = in.Word();
    archive.DirectorySize = in.Long();
    archive.DirectoryOffset = in.Long();
    archive.CommentLength = in.Word();
    // An archive comment is included in this count, so it equals CommentLength when nothing else
    // follows.
    archive.BytesAfterEnd = file.size() - in.At();

    Cursor central(file, archive.DirectoryOffset);
    for (int i = 0; i < archive.TotalEntries; ++i) {
        // 46 is the fixed part of a central entry: 4 for the signature, eleven words and five
        // longs.
        if (!central.Has(46) || central.Long() != CentralSignature) {
            error = "central directory entry " + std::to_string(i) + " is missing";
            return archive;
        }
        Entry entry;
        Header& header = entry.Central;
        entry.MadeBy = central.Word();
        header.VersionNeeded = central.Word();
        header.Flags = central.Word();
        header.Method = central.Word();
        header.Time = central.Word();
        header.Date = central.Word();
        header.Crc = central.Long();
        header.CompressedSize = central.Long();
        header.Size = central.Long();
        const uint16_t nameLength = central.Word();
        header.ExtraLength = central.Word();
        entry.CommentLength = central.Word();
        entry.DiskStart = central.Word();
        entry.InternalAttributes = central.Word();
        entry.ExternalAttributes = central.Long();
        entry.LocalOffset = central.Long();
        if (!central.Has(nameLength + header.ExtraLength + entry.CommentLength)) {
            error = "central directory entry " + std::to_string(i) + " runs past the end";
            return archive;
        }
        header.Name = central.Text(nameLength);
        central.Text(header.ExtraLength + entry.CommentLength);
        // An entry whose local header or data cannot be read is not added to the archive.
        if (!ReadLocal(file, entry, error)) return archive;
        archive.Entries.push_back(std::move(entry));
    }
    // Checked last, when every entry is already stored, so this error comes with a full entry
    // list.
    if (central.At() != end) error = "the central directory does not end where the end record starts";
    return archive;
}

}  // namespace ziptest
