// The platform table of the Linux host.
#pragma once

#include "platform/platform.h"

namespace panelset::posix {

extern const PlatformOps PosixPlatform;

}  // namespace panelset::posix
