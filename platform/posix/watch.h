// Waiting for NODEINFO.DAT to change, for the node list's watch: the
// kernel's notice of a write where it sees every writer (inotify, Linux),
// else a look each interval.  Written for each OS (linux_watch.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace panelset::posix {

std::string_view WatchFile(const char* nameZ, uint32_t intervalHundredths);
uint8_t AwaitChange();
// For --where: how a watch of the file would wait, without --interval.
std::string WatchMethodOf(const char* nameZ);

}  // namespace panelset::posix
