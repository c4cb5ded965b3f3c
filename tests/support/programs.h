// Other programs that tests run: found along PATH, and named on a shell
// command line.
#pragma once

#include <string>

namespace panelset::support {

// The full path of an executable found along this process's PATH (or
// /usr/bin:/bin without one; empty entries are skipped), "" when none.
std::string FindTool(const std::string& name);

// `word` as one shell word, whatever it holds.
std::string ShellQuoted(const std::string& word);

}  // namespace panelset::support
