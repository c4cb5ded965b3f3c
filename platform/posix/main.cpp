/*
 * Prepares the process for a POSIX host, then installs its platform table and hands over control.
 */
#include "platform/platform.h"
#include "platform/posix/command_tail.h"
#include "platform/posix/screen.h"
#include "platform/posix/standard_descriptors.h"
#include "platform/posix/table.h"

int main(int argc, char** argv) {
    // Comes first because open takes the lowest free number: with 2 closed, a file opened later
    // could become standard error.
    panelset::posix::OpenNullOntoClosedStandardDescriptors();
    panelset::posix::SetArguments(argc, argv);
    panelset::posix::UseTerminalScreen();
    panelset::Platform = &panelset::posix::PosixPlatform;
    panelset::RunPanelsetOnHost();
    return 1;  // RunPanelset ends the process; reaching here is a fault
}
