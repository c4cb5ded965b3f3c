// The process's arguments: the raw DOS command tail, and each argument as
// the host's own command line takes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace panelset::posix {

// Keeps the process's arguments, program name first.
void SetArguments(int argc, char** argv);
// The raw command tail: the arguments joined with one blank each, read in
// the locale's character set and given in code page 437, up to any
// carriage return (which would end a DOS tail); its whole length, of which
// `capacity` bytes are copied.
uint16_t GetCommandTail(uint8_t* buffer, uint16_t capacity);
// One argument as the host's own command line takes it (PlatformOps).
bool GetArgument(uint32_t index, uint32_t from, uint8_t* buffer, uint16_t capacity, uint32_t* length,
                 uint16_t* replaced);
// Argument `index` as the shell passed it; null past the last one.
const char* HostArgument(uint16_t index);

}  // namespace panelset::posix
