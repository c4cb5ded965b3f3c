// The Linux program's settings: /etc/panelset.conf, or the file that
// PANELSET_CONFIG names, and the DOSBox configuration it may point to.
// Read once, for the program's own command line only: the DOS-style line
// keeps its behaviour of a DOS program.
#pragma once

#include "platform/native/settings_file.h"
#include "platform/platform.h"

namespace panelset::posix {

// The file read when PANELSET_CONFIG names none.
constexpr const char* DefaultSettingsFile = "/etc/panelset.conf";

// The OwnCommandLineChosen entry: failures are for scripts from here on.
void OwnCommandLineChosen();

// Reads the settings (the SetUpHost entry of the table).  A settings file
// that cannot be read or holds a line it refuses ends the run with exit
// code 2 and one line that names the file and the line.
void SetUpHost(const HostSetup* setup);

// The host file that takes the error log's entries in place of PANELSET.ERR
// in the run's folder (--log, or the settings file's log), null when none.
const char* ErrorLogInstead();

// Whether SetUpHost read a settings file (the drives and DOSBox settings come
// from one only).
bool SettingsFileRead();

// What was read; empty settings until SetUpHost ran.
const native::HostSettings& Settings();

}  // namespace panelset::posix
