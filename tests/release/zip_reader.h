// Reads a ZIP archive back field by field, from both its central directory
// and each member's local header, so that tests can check what the DOS-era
// unzip tools will meet and unpack members without any outside tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ziptest {

using Bytes = std::vector<uint8_t>;

struct Header {
    uint16_t VersionNeeded = 0, Flags = 0, Method = 0, Time = 0, Date = 0;
    uint32_t Crc = 0, CompressedSize = 0, Size = 0;
    uint16_t ExtraLength = 0;
    std::string Name;
};

struct Entry {
    Header Central, Local;
    uint16_t MadeBy = 0, CommentLength = 0, DiskStart = 0, InternalAttributes = 0;
    uint32_t ExternalAttributes = 0, LocalOffset = 0;
    Bytes Data;  // the stored bytes that follow the local header
};

struct Archive {
    std::vector<Entry> Entries;
    uint16_t Disk = 0, DirectoryDisk = 0, EntriesOnDisk = 0, TotalEntries = 0, CommentLength = 0;
    uint32_t DirectorySize = 0, DirectoryOffset = 0;
    bool HasZip64Records = false;
    std::size_t BytesAfterEnd = 0;  // anything after the end record
};

// Empty `error` on success; otherwise what could not be read.
Archive ReadArchive(const Bytes& file, std::string& error);
Bytes ReadFile(const std::string& path);
uint32_t Crc32(const Bytes& data);

}  // namespace ziptest
