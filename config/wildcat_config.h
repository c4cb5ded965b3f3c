// The host's configuration file MAKEWILD.DAT: found in the current directory
// or along PATH, its first 1280 bytes decoded into State.Config.
#pragma once

#include <cstdint>

#include "state/text.h"

namespace panelset {

constexpr uint16_t ConfigBlockSize = 1280;

struct ConfigLayout {
    int16_t Version;
    uint16_t HeadingOffset;
    uint16_t NodeInfoDirOffset;  // 0: the layout has no such field
    uint16_t FileAreaLimitOffset;
    uint16_t ConferenceLimitOffset;
    int32_t LimitCeiling;  // a larger limit reads as missing
};

constexpr ConfigLayout Version4Layout = {4, 99, 266, 1105, 1107, 32760};
constexpr ConfigLayout Version3Layout = {3, 64, 0, 801, 803, 1000};

constexpr uint8_t VersionTextLimit = 5;
constexpr uint8_t HeadingTextLimit = 30;
constexpr uint8_t NodeInfoDirLimit = 65;

// A counted text of the block: empty when its length byte is 0 or above `limit`.
void FetchCountedText(const uint8_t* block, uint16_t offset, uint8_t limit, Text& text);
// An unsigned little-endian word of the block.
int32_t FetchWord(const uint8_t* block, uint16_t offset);
// Decodes a block already read; enters the fatal path on an unusable one.
void DecodeConfigBlock(const uint8_t* block);

void ReadWildcatConfig();

}  // namespace panelset
