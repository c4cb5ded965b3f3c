/*
 * Checks what a DOS program is shown of its Linux host: the search path and environment block made
 * from the host's PATH, and the command tail made from the arguments. Paths go through a
 * DriveTable, which decides the DOS name an entry gets or whether it is dropped. The tail goes
 * through state that SetArguments sets, so that call has to come before GetCommandTail.
 */
#include "platform/posix/command_tail.h"
#include "platform/posix/environment.h"

#include <cstring>

#include <gtest/gtest.h>

namespace panelset::posix {
namespace {

constexpr int DriveD = 3;

TEST(Environment, DosPathFromHostPath) {
    std::array<std::string, DriveCount> roots;
    roots[DriveD] = "/srv/bbs";
    const DriveTable drives = MakeDriveTable(roots, "/");
    struct Case {
        const char* host;
        const char* dos;
    };
    const Case cases[] = {
        {"/usr/bin:/srv/bbs/wc", "C:\\usr\\bin;D:\\wc"},
        {"/srv/bbs/", "D:\\"},
        {"/srv/bbs/WC//bin/", "D:\\WC\\bin"},
        {"", ""},
        {"::/bin:", "C:\\bin"},         // empty entries would end a DOS search early
        {"bin:./x:/bin", "C:\\bin"},    // relative entries have no DOS name
        {"/odd;name:/bin", "C:\\bin"},  // ";" would split the entry
        {"/b\xC3\xBCro", "C:\\b\x81ro"},
    };
    for (const auto& c : cases) EXPECT_EQ(DosPathFromHostPath(drives, c.host), c.dos) << c.host;

    // With C mapped to a folder, "/usr/bin" lies below no drive and drops out of the path.
    std::array<std::string, DriveCount> elsewhere;
    elsewhere[DriveC] = "/srv/c";
    EXPECT_EQ(DosPathFromHostPath(MakeDriveTable(elsewhere, "/srv/c"), "/usr/bin:/srv/c/dos"), "C:\\dos");
}

TEST(Environment, BlockHoldsPathWhenTheHostHasOne) {
    const DriveTable drives = MakeDriveTable({}, "/");
    const std::string block = MakeEnvironmentBlock(drives, "/bin:/wc");
    // Each entry ends with a NUL and one more closes the block. They are added as single
    // characters because a NUL inside a literal would cut the string short.
    const std::string expected = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\bin;C:\\wc" + '\0' + '\0';
    EXPECT_EQ(block, expected);
    const std::string none = MakeEnvironmentBlock(drives, nullptr);
    EXPECT_EQ(none.find("PATH="), std::string::npos);
    // The closing pair of NULs is there without a PATH too.
    EXPECT_EQ(none.substr(none.size() - 2), std::string(2, '\0'));
}

TEST(Environment, CommandTail) {
    struct Case {
        std::vector<std::string> arguments;
        std::string tail;
    };
    const Case cases[] = {
        {{}, ""},
        {{"/N=1", "/B=14400"}, "/N=1 /B=14400"},
        {{"/U=John Smith", "/q"}, "/U=John Smith /q"},  // raw: no case change
        {{"  /N=1"}, "  /N=1"},                         // nor stripping
        {{"/U=J\xC3\xBCrgen", "/F=\xE2\x82\xAC"}, "/U=J\x81rgen /F=?"},
        {{"/U=a\rb", "/N=2"}, "/U=a"},  // a DOS tail ends at CR
    };
    for (const auto& c : cases) {
        std::vector<char*> argv{const_cast<char*>("panelset")};
        for (const std::string& argument : c.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // The count leaves out the closing null pointer but includes the program's name, which
        // does not appear in the tail.
        SetArguments(static_cast<int>(argv.size() - 1), argv.data());
        uint8_t buffer[64];
        const uint16_t length = GetCommandTail(buffer, sizeof buffer);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), c.tail);
    }
}

TEST(Environment, GetCommandTailReportsTheFullLength) {
    char program[] = "panelset", first[] = "/N=12", second[] = "/Q";
    char* argv[] = {program, first, second, nullptr};
    SetArguments(3, argv);
    uint8_t buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The tail "/N=12 /Q" has 8 bytes, and that is the answer though only 4 fit, so a caller can
    // tell that it was cut.
    EXPECT_EQ(GetCommandTail(buffer, 4), 8);
    // The "#" in fifth place shows that nothing, not even a closing NUL, is written past the given
    // size.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "/N=1#");
}

}  // namespace
}  // namespace panelset::posix
