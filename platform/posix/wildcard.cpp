/*
 * Matches in one forward pass over each part with no backtracking, which is enough because a star
 * settles its part at once. MatchesDosPattern splits both strings the same way and needs both
 * parts to match.
 */
#include "platform/posix/wildcard.h"

namespace panelset::posix {
namespace {

struct NameParts {
    std::string_view Base;
    std::string_view Extension;
};

// "A.B.TXT" gives "A.B" and "TXT"; "README" and "README." give the same parts, so they match each
// other.
NameParts Split(std::string_view name) {
    // "." and ".." are all name part, as DOS keeps them in its directory.
    if (name == "." || name == "..") return {name, {}};
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool MatchesPart(std::string_view pattern, std::string_view part) {
    size_t i = 0;
    for (; i < pattern.size(); ++i) {
        const char p = pattern[i];
        if (p == '*') return true;
        if (i >= part.size()) {
            if (p != '?') return false;  // "?" also stands for the blank padding of a short part
            continue;
        }
        if (p != '?' && Upper(p) != Upper(part[i])) return false;
    }
    return i >= part.size();
}

}  // namespace

bool HasWildcards(std::string_view pattern) {
    for (char c : pattern)
        if (c == '?' || c == '*') return true;
    return false;
}

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
    const NameParts wanted = Split(pattern);
    const NameParts actual = Split(name);
    return MatchesPart(wanted.Base, actual.Base) && MatchesPart(wanted.Extension, actual.Extension);
}

}  // namespace panelset::posix
