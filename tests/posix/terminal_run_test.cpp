// The real program on a pseudo-terminal, as a user at a terminal meets it:
// drawn live, pauses that a key cuts short, and the terminal left as it was
// found however the run ends.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/posix/screen_reader.h"
#include "tests/support/node_listing.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace panelset::posix {
namespace {

using Clock = std::chrono::steady_clock;

struct TerminalRun {
    std::string Output;
    size_t OutputBeforeAction = 0;  // how much of it came before the key, signal or resize
    bool Exited = false;            // by itself, not by a signal
    int ExitCode = -1;
    double Seconds = 0;
    double CpuSeconds = 0;
    struct termios ModesAfter {};
};

struct RunSetup {
    std::vector<std::string> Arguments;
    std::vector<std::string> Environment;  // NAME=value set in the child, NAME unset
    int Rows = 30;
    int Columns = 100;
    // Bytes typed, a signal sent or the terminal resized, a little after
    // the pause has begun (its message is on the screen).
    std::string Typed;
    int SignalToSend = 0;
    int ResizeRows = 0;
    int ResizeColumns = 0;
    int DelayMs = 150;
};

class TerminalRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        support::ProcessSpec make;
        make.Argv = {MKBBS_BINARY, tree.Path("WC")};
        ASSERT_EQ(support::RunProcess(make).ExitCode, 0);
    }

    TerminalRun Run(const RunSetup& setup) {
        int master = -1, slave = -1;
        struct winsize size {};
        size.ws_row = static_cast<unsigned short>(setup.Rows);
        size.ws_col = static_cast<unsigned short>(setup.Columns);
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
        support::ProcessSpec childSpec;
        childSpec.Argv = {PANELSET_BINARY};
        childSpec.Argv.insert(childSpec.Argv.end(), setup.Arguments.begin(), setup.Arguments.end());
        childSpec.WorkDir = tree.Path("WC");
        childSpec.TerminalDescriptor = slave;
        // A terminal that takes the screen live, read as UTF-8, unless a
        // test says otherwise.
        childSpec.EnvChanges = {{"PANELSET_DRIVE_C", tree.Root()}, {"NO_COLOR", std::nullopt}, {"TERM", "xterm"},
                                {"LC_ALL", std::nullopt},          {"LC_CTYPE", std::nullopt}, {"LANG", "C.UTF-8"}};
        // NAME=value sets a variable, a NAME alone unsets it.
        for (const std::string& pair : setup.Environment) {
            const std::size_t equals = pair.find('=');
            if (equals == std::string::npos) childSpec.EnvChanges[pair] = std::nullopt;
            else childSpec.EnvChanges[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
        support::Process child(childSpec);
        TerminalRun run;
        bool acted = setup.Typed.empty() && setup.SignalToSend == 0 && setup.ResizeRows == 0;
        std::optional<Clock::time_point> pauseSeen;
        auto readTerminal = [&](int waitMs) {
            struct pollfd output {
                master, POLLIN, 0
            };
            if (poll(&output, 1, waitMs) <= 0 || !(output.revents & POLLIN)) return false;
            char buffer[4096];
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0) return false;
            run.Output.append(buffer, static_cast<size_t>(got));
            return true;
        };
        const support::ProcessResult ended = child.Wait(std::chrono::seconds(20), [&] {
            readTerminal(20);
            if (!pauseSeen && run.Output.find("must be initialized") != std::string::npos) pauseSeen = Clock::now();
            if (!acted && pauseSeen && Clock::now() - *pauseSeen > std::chrono::milliseconds(setup.DelayMs)) {
                acted = true;
                run.OutputBeforeAction = run.Output.size();
                if (setup.ResizeRows) {
                    struct winsize resized {};
                    resized.ws_row = static_cast<unsigned short>(setup.ResizeRows);
                    resized.ws_col = static_cast<unsigned short>(setup.ResizeColumns);
                    EXPECT_EQ(ioctl(master, TIOCSWINSZ, &resized), 0);
                }
                if (!setup.Typed.empty()) EXPECT_GT(write(master, setup.Typed.data(), setup.Typed.size()), 0);
                if (setup.SignalToSend) child.Signal(setup.SignalToSend);
            }
        });
        if (ended.TimedOut) ADD_FAILURE() << "the run did not end";
        // What the program wrote last is still in the terminal's buffer.
        while (readTerminal(50)) {
        }
        run.Exited = ended.Started && !ended.TimedOut && ended.EndSignal == 0;
        run.ExitCode = ended.ExitCode;
        run.Seconds = ended.Seconds();
        const struct rusage& usage = ended.Usage;
        run.CpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        tcgetattr(slave, &run.ModesAfter);
        close(master);
        close(slave);
        return run;
    }

    static bool Cooked(const struct termios& modes) { return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO); }

    support::ScratchDir tree{"posix"};
};

constexpr char ResetSequence[] = "\x1b[0m\x1b[?7h";

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(TerminalRunTest, UpdateIsDrawnLiveInColour) {
    const TerminalRun run = Run({{"/N=1", "/B=9600", "/U=Guest"}});
    ASSERT_TRUE(run.Exited);
    EXPECT_EQ(run.ExitCode, 0);
    // The box in UTF-8, light cyan on blue; the bottom rule on the
    // terminal's last row.
    EXPECT_NE(run.Output.find("\x1b[1;1H\x1b[0;96;44m"), std::string::npos);
    EXPECT_NE(run.Output.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90"), std::string::npos);
    EXPECT_NE(run.Output.find("\x1b[30;1H\xE2\x95\x9A"), std::string::npos);
    EXPECT_NE(run.Output.find("NODEINFO.DAT is updated."), std::string::npos);
    EXPECT_TRUE(EndsWith(run.Output, ResetSequence)) << run.Output.substr(run.Output.size() - 40);
    EXPECT_TRUE(Cooked(run.ModesAfter));
}

// The list is plain lines on the terminal: nothing is drawn, the cursor is
// not moved, and the shell's prompt follows the last line.
TEST_F(TerminalRunTest, ListIsPlainLinesWithoutDrawing) {
    const TerminalRun run = Run({{"/L"}});
    ASSERT_TRUE(run.Exited);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output.find('\x1b'), std::string::npos) << run.Output;
    EXPECT_EQ(run.Output.rfind(support::NodeListingHead("PANELSET Sample BBS", "\r\n"), 0), 0u) << run.Output;
    EXPECT_TRUE(EndsWith(run.Output, "\r\n\r\n" + support::ListLegend + "\r\n")) << run.Output;
    EXPECT_TRUE(Cooked(run.ModesAfter));
}

// The line on standard error comes once the terminal is put back, below
// the screen, never inside it.
TEST_F(TerminalRunTest, FailureLineFollowsTheRestoredTerminal) {
    const TerminalRun run = Run({{"/N=300"}});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Output.find("PANELSET Calling Syntax:"), std::string::npos);
    const std::string tail = std::string(ResetSequence) + "panelset: node number 300 is outside 0-250\r\n";
    EXPECT_TRUE(EndsWith(run.Output, tail))
        << run.Output.substr(run.Output.size() - std::min<size_t>(run.Output.size(), 80));
}

// NO_COLOR present and not empty draws as a monochrome display does: only
// bold, reverse and blink, no colour numbers (30-49, 90-107).  Present but
// empty, as unset, it keeps the colours.
TEST_F(TerminalRunTest, NoColorDrawsInMonochrome) {
    struct Case {
        const char* Setting;
        bool Monochrome;
    };
    for (const Case& c : {Case{"NO_COLOR=1", true}, Case{"NO_COLOR=", false}, Case{"NO_COLOR", false}}) {
        SCOPED_TRACE(c.Setting);
        const TerminalRun run = Run({{"/N=1", "/U=Guest"}, {c.Setting}});
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_NE(run.Output.find("NODEINFO.DAT is updated."), std::string::npos);
        int attributes = 0, colours = 0;
        for (size_t at = run.Output.find("\x1b["); at != std::string::npos; at = run.Output.find("\x1b[", at + 1)) {
            const size_t end = run.Output.find_first_not_of("0123456789;", at + 2);
            if (end == std::string::npos || run.Output[end] != 'm') continue;
            ++attributes;
            const std::string parameters = run.Output.substr(at + 2, end - at - 2);
            for (size_t p = 0; p < parameters.size();) {
                const int value = std::atoi(parameters.c_str() + p);
                if (!(value == 0 || value == 1 || value == 5 || value == 7)) ++colours;
                p = parameters.find(';', p);
                if (p == std::string::npos) break;
                ++p;
            }
        }
        EXPECT_GT(attributes, 1);
        if (c.Monochrome) {
            EXPECT_EQ(colours, 0);
        } else {
            EXPECT_GT(colours, 0);
        }
    }
}

TEST_F(TerminalRunTest, PauseRunsItsLengthIdly) {
    // Node 200 is past the end of the sample file: the message and a
    // 3-second pause.
    const TerminalRun run = Run({{"/N=200", "/Q"}});
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_NE(run.Output.find("must be initialized"), std::string::npos);
    EXPECT_GT(run.Seconds, 2.8);
    EXPECT_LT(run.Seconds, 4.5);
    EXPECT_LT(run.CpuSeconds, 0.02 * run.Seconds) << run.CpuSeconds << " s of processor";
}

// Ctrl-C is a key at the pause, as at a DOS prompt: the run goes on to its
// end, its line and its exit code.
TEST_F(TerminalRunTest, KeyCutsThePauseShortAndIsNotEchoed) {
    struct Key {
        const char* Typed;
        const char* Echo;
    };
    for (const Key& key : {Key{"x", "x"}, Key{"\x1b[A", "[A"}, Key{"\x03", "^C"}}) {
        RunSetup setup{{"/N=200", "/Q"}};
        setup.Typed = key.Typed;
        const TerminalRun run = Run(setup);
        ASSERT_TRUE(run.Exited) << "key " << key.Echo;
        EXPECT_EQ(run.ExitCode, 3);
        EXPECT_LT(run.Seconds, 1.2) << "key " << key.Echo;
        // The program's own line on standard error follows the screen on
        // the same terminal; an echo would come before it.
        const std::string screen = run.Output.substr(0, run.Output.rfind("panelset: "));
        EXPECT_EQ(screen.find(key.Echo), std::string::npos) << "echoed";
        EXPECT_TRUE(EndsWith(run.Output, "panelset: node 200 is not set up by the host: C:\\WC\\NODEINFO.DAT (" +
                                             tree.Path("WC/NODEINFO.DAT") +
                                             " on this host) holds 8 node records "
                                             "(nodes 0 to 7); let Wildcat! initialise the node first\r\n"))
            << key.Echo << ": " << run.Output.substr(run.Output.size() - std::min<size_t>(run.Output.size(), 200));
        EXPECT_TRUE(Cooked(run.ModesAfter));
    }
}

// A run at its pause is ending already: an interrupt, a hang-up or a kill
// cuts the pause short as a key would, and the run still ends with its
// line and its documented code, the terminal as it was found.
TEST_F(TerminalRunTest, SignalsAtAPauseEndItAsAKeyWould) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        RunSetup setup{{"/N=200"}};
        setup.SignalToSend = signal;
        const TerminalRun run = Run(setup);
        ASSERT_TRUE(run.Exited) << signal;
        EXPECT_EQ(run.ExitCode, 3) << signal;
        EXPECT_LT(run.Seconds, 1.2) << signal;
        EXPECT_TRUE(Cooked(run.ModesAfter)) << signal;
        const size_t line = run.Output.rfind("panelset: node 200 is not set up");
        ASSERT_NE(line, std::string::npos) << signal;
        EXPECT_TRUE(EndsWith(run.Output.substr(0, line), ResetSequence)) << signal;
    }
}

// ---- terminals that cannot take the screen live; the reader's character set

const std::vector<std::string> UpdateTexts = {"EXISTING RECORD", "REVISED RECORD", "User: GUEST",
                                              "NODEINFO.DAT is updated."};
const std::vector<std::string> PauseTexts = {"PANELSET Sample BBS",
                                             "Node 200 must be initialized by WILDCAT before using PANELSET"};

// Too narrow, too low, dumb or of no known kind: such a terminal gets the
// page printed at the end, as a pipe does, and not one escape code.
TEST_F(TerminalRunTest, TerminalThatCannotHoldTheScreenGetsThePage) {
    struct Case {
        const char* Name;
        int Rows, Columns;
        const char* Term;
    };
    const Case cases[] = {
        {"60 columns", 20, 60, "TERM=xterm"},
        {"23 rows", 23, 80, "TERM=xterm"},
        {"dumb", 30, 100, "TERM=dumb"},
        {"no TERM", 30, 100, "TERM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RunSetup setup{{"/N=1", "/U=Guest"}, {c.Term}};
        setup.Rows = c.Rows;
        setup.Columns = c.Columns;
        const TerminalRun run = Run(setup);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Output.find('\x1b'), std::string::npos) << run.Output;
        ExpectWholeScreen(support::Page(run.Output, "\r\n").CellRows(), 24, Utf8Box, UpdateTexts);
    }
}

// A locale without UTF-8 gets the live screen in ASCII: "+", "=" and "|"
// for the box, "?" for what ASCII lacks.
TEST_F(TerminalRunTest, AsciiLocaleGetsTheLiveScreenInAscii) {
    const std::vector<std::string> locales[] = {{"LANG=C"}, {"LANG=C.UTF-8", "LC_ALL=POSIX"}};
    for (const auto& locale : locales) {
        SCOPED_TRACE(locale.back());
        RunSetup setup{{"/N=1", "/U=Guest \xC3\xA9"}, locale};
        const TerminalRun run = Run(setup);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_TRUE(AllAscii(run.Output));
        const TerminalView view = ReadTerminal(run.Output, setup.Rows, setup.Columns);
        EXPECT_EQ(view.Strays, std::vector<std::string>{});
        ExpectWholeScreen(LastBox(view, AsciiBox, setup.Rows), setup.Rows, AsciiBox,
                          {"EXISTING RECORD", "User: GUEST ?", "NODEINFO.DAT is updated."});
    }
}

// A terminal resized while a pause runs keeps the screen the run started
// with: the live one is not redrawn and still ends on its own last row; the
// page stays a page, printed once.  The pause runs its length either way.
TEST_F(TerminalRunTest, ResizeDuringAPauseKeepsTheScreenItStartedWith) {
    struct Case {
        const char* Name;
        int Rows, Columns, ResizeRows, ResizeColumns;
        bool Live;
    };
    const Case cases[] = {
        {"live, made smaller", 30, 100, 20, 60, true},
        {"live, made larger", 24, 80, 40, 120, true},
        {"page, made larger", 20, 60, 30, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RunSetup setup{{"/N=200"}};
        setup.Rows = c.Rows;
        setup.Columns = c.Columns;
        setup.ResizeRows = c.ResizeRows;
        setup.ResizeColumns = c.ResizeColumns;
        const TerminalRun run = Run(setup);
        EXPECT_EQ(run.ExitCode, 3);
        EXPECT_GT(run.Seconds, 2.8);
        ASSERT_GT(run.OutputBeforeAction, 0u);
        const std::string afterResize = run.Output.substr(run.OutputBeforeAction);
        EXPECT_EQ(afterResize.find("\xE2\x95"), std::string::npos) << "box drawn again";
        if (c.Live) {
            const TerminalView view = ReadTerminal(run.Output, c.Rows, c.Columns);
            EXPECT_EQ(view.Strays, std::vector<std::string>{});
            ExpectWholeScreen(LastBox(view, Utf8Box, c.Rows), c.Rows, Utf8Box, PauseTexts);
            EXPECT_NE(afterResize.find("\x1b[" + std::to_string(c.Rows) + ";79H"), std::string::npos) << afterResize;
            EXPECT_EQ(view.LastPositionRow, c.Rows);
        } else {
            EXPECT_EQ(run.Output.find('\x1b'), std::string::npos) << run.Output;
            ExpectWholeScreen(support::Page(run.Output, "\r\n").CellRows(), 24, Utf8Box, PauseTexts);
            // After the resize only the program's line on standard error
            // comes, once the run is over.
            const std::string failureLine = "panelset: node 200 is not set up by the host";
            EXPECT_EQ(afterResize.rfind(failureLine, 0), 0u) << "the page, shown by the pause, came again";
            EXPECT_EQ(afterResize.find('\n'), afterResize.size() - 1) << afterResize;
        }
    }
}

}  // namespace
}  // namespace panelset::posix
