// Descriptors 0 to 2 as a careful Unix program finds them.
#pragma once

namespace panelset::posix {

// A program started with standard input, output or error closed would give
// that number to the next file it opens: MAKEWILD.DAT would be read as the
// keyboard, and the page or the failure line written into NODEINFO.DAT.
// Opens the null device onto each of the three that is closed; called
// before any file is opened.
void OpenNullOntoClosedStandardDescriptors();

}  // namespace panelset::posix
