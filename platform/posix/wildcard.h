// DOS wildcard matching of one name, case-blind.
//
// A name is a name part and an extension, split at its last dot; "?"
// matches one character or nothing at the end of its part, "*" matches the
// rest of its part.  So "*.*" matches every name, "*" only names without an
// extension, and "*.TXT" the names whose extension is TXT.  Names longer
// than 8.3 are matched the same way, without cutting them.
#pragma once

#include <string_view>

namespace panelset::posix {

bool HasWildcards(std::string_view pattern);
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

}  // namespace panelset::posix
