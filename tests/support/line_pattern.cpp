/*
 * Turns an expected line with holes into a regular expression by escaping the whole line first and
 * then putting a sub-pattern in place of each placeholder.
 */
#include "tests/support/line_pattern.h"

namespace panelset::support {

std::string Escaped(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

std::regex LinePattern(const std::string& line, const std::string& lineEnd,
                       const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::pair<std::string, std::string>> holes = extra;
    holes.insert(holes.end(), {{"<n>", "[0-9.]+"}, {"<any>", ".*"}});
    std::string pattern = Escaped(line);
    // Placeholders are looked for in the escaped text, so they must hold no regex characters
    // themselves. "took <n> s." ends as "took [0-9.]+ s\.".
    for (const auto& [placeholder, with] : holes)
        for (std::size_t at = pattern.find(placeholder); at != std::string::npos;
             at = pattern.find(placeholder, at + with.size()))
            pattern.replace(at, placeholder.size(), with);
    return std::regex(pattern + Escaped(lineEnd));
}

}  // namespace panelset::support
