#include "platform/platform.h"
#include "platform/posix/environment.h"
#include "platform/posix/platform_table.h"

namespace panelset {
// The core reads the table through this pointer.  Weak, so that a definition
// that comes with the core takes its place.
__attribute__((weak)) const PlatformOps* Platform = nullptr;
}  // namespace panelset

int main(int argc, char** argv) {
    panelset::posix::SetArguments(argc, argv);
    panelset::Platform = &panelset::posix::PosixPlatform;
    panelset::RunPanelset();
    return 1;  // RunPanelset ends the process; reaching here is a fault
}
