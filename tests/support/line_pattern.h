// Expected lines with holes: the text is taken literally but for its
// placeholders, "<n>" for a number (digits and points) and "<any>" for
// whatever stands there, and those a suite adds of its own.
#pragma once

#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace panelset::support {

// `text` with every regular-expression character escaped.
std::string Escaped(const std::string& text);

// A whole-line pattern for `line` followed by `lineEnd`; each extra
// placeholder stands for the regular expression paired with it.
std::regex LinePattern(const std::string& line, const std::string& lineEnd,
                       const std::vector<std::pair<std::string, std::string>>& extra = {});

}  // namespace panelset::support
