#pragma once

#include "platform/platform.h"

namespace panelset::win32 {

// The platform table of the Win32 host.
extern const PlatformOps Win32Platform;

}  // namespace panelset::win32
