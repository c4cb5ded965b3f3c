/*
 * Checks file-name matching by the DOS rules, where the name and the extension of a pattern are
 * compared as separate parts, and the test for whether a string holds wildcards.
 */
#include "platform/posix/wildcard.h"

#include <gtest/gtest.h>

namespace panelset::posix {
namespace {

TEST(Wildcard, MatchesAsDosDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.*", "NODEINFO.DAT", true},
        {"*.*", "README", true},
        {"*.*", ".", true},
        {"*.*", "..", true},
        {"*.*", "archive.tar.gz", true},
        {"*", "README", true},
        {"*", "NODEINFO.DAT", false},  // "*" alone asks for no extension
        {"*", "..", true},
        {"*.DAT", "nodeinfo.dat", true},  // case-blind
        {"*.DAT", "NODEINFO.DA", false},
        {"*.DAT", "NODEINFO.DATA", false},
        {"*.DAT", "DAT", false},
        {"NODE*.DAT", "NODEINFO.DAT", true},
        {"NODE*.DAT", "NOD.DAT", false},
        {"N*X.DAT", "NODEINFO.DAT", true},  // "*" ends the part: what follows is ignored
        {"?.DAT", "A.DAT", true},
        {"?.DAT", "AB.DAT", false},
        {"??.DAT", "A.DAT", true},  // "?" may match the padding
        {"A?C", "ABC", true},
        {"A?C", "AC", false},
        {"MAKEWILD.DAT", "makewild.dat", true},
        {"MAKEWILD.DA?", "MAKEWILD.DAT", true},
        {"MAKEWILD.D*", "MAKEWILD.D", true},
        {"*.", "README", true},
        {"*.", "README.TXT", false},
        {"*.*", ".hidden", true},
        {"LONGFILENAME.*", "longfilename.txt", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

TEST(Wildcard, HasWildcards) {
    EXPECT_TRUE(HasWildcards("*.DAT"));
    EXPECT_TRUE(HasWildcards("A?"));
    EXPECT_FALSE(HasWildcards("MAKEWILD.DAT"));
}

}  // namespace
}  // namespace panelset::posix
