// The command line and the response file: numbers, option values, the
// switch search, and every way a request is refused.
#include "driver/command_line.h"

#include "driver/main_sequence.h"
#include "driver/number_text.h"
#include "dos/text_file.h"
#include "errors/fatal_error.h"
#include "platform/faulty/faulty_platform.h"
#include <vector>

#include "unit_support.h"

namespace panelset {
namespace {

using namespace fake;

// Each text is parsed once into a ParsedNumber and then converted two ways: down to a whole number
// in 16 bits, and to the nearest one in 32 bits, with halves going to the even neighbour. In the
// request tests below, node numbers follow the first way (3.9 is node 3) and baud rates the second
// (14401.5 is 14402).
TEST(TextToNumberTest, ReadsDecimalHexAndOctalAsTheRuntimeDoes) {
    struct Case {
        const char* Text;
        bool FloorFits;
        int16_t Floor;
        bool RoundFits;
        int32_t Round;
    };
    // Whether a number fits is judged after rounding: 32767.9 goes down to 32767 and fits, while
    // -32768.5 goes down to -32769 and does not, yet rounds to the even -32768. Text that is no
    // number reads as 0, and a character that cannot continue the number ends it. Blanks between
    // decimal digits are skipped, but one right after &H ends the number. Hex and octal values
    // that fill 16 bits are taken as signed, so &H8000 is -32768 while &H10000 is 65536.
    const Case cases[] = {
        {"", true, 0, true, 0},
        {"abc", true, 0, true, 0},
        {" \t\n7", true, 7, true, 7},
        {"3.9", true, 3, true, 4},
        {"1E2", true, 100, true, 100},
        {"1e+2", true, 100, true, 100},
        {"1D3", true, 1000, true, 1000},
        {"2.5E-1", true, 0, true, 0},
        {"1 2", true, 12, true, 12},
        {"1 2.5 E 1", true, 125, true, 125},
        {"1\t2\r3\n4", true, 1234, true, 1234},
        {"-\t5", true, -5, true, -5},
        {"5/B=2400", true, 5, true, 5},
        {"1,000", true, 1, true, 1},
        {"+5", true, 5, true, 5},
        {"-", true, 0, true, 0},
        {"E5", true, 0, true, 0},
        {"1E", true, 1, true, 1},
        {".5", true, 0, true, 0},
        {"-1", true, -1, true, -1},
        {"-0.5", true, -1, true, 0},
        {"-0.0000000000000000000000000000001", true, -1, true, 0},
        {"0000000000000000000000000000000042", true, 42, true, 42},
        {"1.5", true, 1, true, 2},
        {"2.5", true, 2, true, 2},
        {"-2.5", true, -3, true, -2},
        {"14400.5", true, 14400, true, 14400},
        {"14401.5", true, 14401, true, 14402},
        {"32767", true, 32767, true, 32767},
        {"32767.9", true, 32767, true, 32768},
        {"32768", false, 0, true, 32768},
        {"-32768", true, -32768, true, -32768},
        {"-32768.5", false, 0, true, -32768},
        {"40000", false, 0, true, 40000},
        {"115200", false, 0, true, 115200},
        {"2147483647", false, 0, true, 2147483647},
        {"2147483647.5", false, 0, false, 0},
        {"-2147483648", false, 0, true, INT32_MIN},
        {"3000000000", false, 0, false, 0},
        {"123456789012345678901234567890", false, 0, false, 0},
        {"1E400", false, 0, false, 0},
        {"1E-400", true, 0, true, 0},
        // Exponents far beyond 16 bits neither wrap round nor lose their sign.
        {"1E32766", false, 0, false, 0},
        {"1E32767", false, 0, false, 0},
        {"10E32766", false, 0, false, 0},
        {"1E40000", false, 0, false, 0},
        {"1E65536", false, 0, false, 0},
        {"1E100000", false, 0, false, 0},
        {"1E-40000", true, 0, true, 0},
        {"-1E-40000", true, -1, true, 0},
        {"1E-65536", true, 0, true, 0},
        {"0.0001E-32767", true, 0, true, 0},
        // A digit beyond the kept ones still decides a half.
        {"2.5000000000000000000000001", true, 2, true, 3},
        {"2.5000000000000000000000000", true, 2, true, 2},
        {"&H1F", true, 31, true, 31},
        {"&h7fff", true, 32767, true, 32767},
        {"&H8000", true, -32768, true, -32768},
        {"&HFFFF", true, -1, true, -1},
        {"&H10000", false, 0, true, 65536},
        {"&HFFFFFFFF", true, -1, true, -1},
        {"&H100000002", false, 0, false, 0},
        {"&O177777", true, -1, true, -1},
        {"&O17", true, 15, true, 15},
        {"&o8", true, 0, true, 0},
        {"&H 1F", true, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        ParsedNumber number;
        TextToNumber(c.Text, number);
        int16_t floor = 0;
        int32_t round = 0;
        ASSERT_EQ(FloorToInt16(number, floor), c.FloorFits);
        // The value is compared only when it fits; the zeros beside a false in the table are
        // fillers and say nothing about what the output holds after a refusal.
        if (c.FloorFits) {
            EXPECT_EQ(floor, c.Floor);
        }
        ASSERT_EQ(RoundToInt32(number, round), c.RoundFits);
        if (c.RoundFits) {
            EXPECT_EQ(round, c.Round);
        }
    }
}

class CommandLineTest : public CoreTest {
protected:
    // Tests that parse a table of cases call this again before each case, so that no case is
    // judged by request fields, files or screen rows that an earlier one produced.
    void SetUp() override {
        CoreTest::SetUp();
        StartUp();
    }
    // The exit code when parsing ended the run; -1 when a request came back.
    int Parse(const std::string& tail) {
        SetCommandTail(tail);
        // ExitCodeOf gives no value when the parser returns instead of ending the run, and that
        // becomes -1. Only then is there a finished request for Request() to show.
        return ExitCodeOf([] { ParseCommandLine(); }).value_or(-1);
    }
    const NodeRequest& Request() { return State.Request; }
};

TEST_F(CommandLineTest, OptionValueRunsToTheNextSlashAndDropsTheBlanksAround) {
    struct Case {
        const char* CommandText;
        uint16_t Position;
        const char* Value;
    };
    // Position is the 1-based place of the switch's slash, and the value starts three characters
    // further on: in the first text "/U=Night Owl " takes 13 characters, so /F stands at 14.
    // Blanks inside a value stay, and a slash ends it even without a blank before it, so a value
    // can never contain one.
    const Case cases[] = {
        {"/U=Night Owl /F=Lake Town, TX", 1, "Night Owl"},
        {"/U=Night Owl /F=Lake Town, TX", 14, "Lake Town, TX"},
        {"/N=1 /U= /F=X", 6, ""},
        {"/N=1 /U=", 6, ""},
        {"/U=  two  words  ", 1, "two  words"},
        {"/U=x  /F=y", 1, "x"},
        {"/U= /", 1, ""},
        {"/U=/F=X", 1, ""},
        {"/U=a/b/c", 1, "a"},
    };
    for (const Case& c : cases) {
        // The text is set directly, without the parser, so the values keep the case they were
        // written in; a command line that goes through Parse has its letters raised.
        State.CommandText.Assign(c.CommandText);
        std::string_view value;
        OptionValue(c.Position, value);
        EXPECT_EQ(value, c.Value) << c.CommandText << " at " << c.Position;
    }
}

TEST_F(CommandLineTest, AcceptedRequests) {
    struct Case {
        const char* Tail;
        int16_t Node;
        int32_t Baud;
        uint16_t BaudWord;
        bool BaudGiven;
    };
    const Case cases[] = {
        {"/N=0", 0, 0, 0, false},
        {"/N=-0", 0, 0, 0, false},
        {"/N=.5", 0, 0, 0, false},
        {"/N=&H0", 0, 0, 0, false},
        {"/N= 7", 7, 0, 0, false},
        {"/N=3.9", 3, 0, 0, false},
        {"/N=1E2", 100, 0, 0, false},
        {"/N=1 2", 12, 0, 0, false},
        {"   /n=4", 4, 0, 0, false},
        {"/N=250", 250, 0, 0, false},
        {"/N=5/B=2400", 5, 2400, 2400, true},
        {"/N=1 /B=115200", 1, 57600, 57600, true},
        {"/N=1 /B=65535", 1, 65535, 65535, true},
        {"/N=1 /B=65536", 1, 57600, 57600, true},
        {"/N=1 /B=14400.5", 1, 14400, 14400, true},
        {"/N=1 /B=14401.5", 1, 14402, 14402, true},
        {"/N=1 /B=", 1, 0, 0, true},
        {"/N=1 /B=-300", 1, -300, 65236, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tail);
        SetUp();
        ASSERT_EQ(Parse(c.Tail), -1);
        EXPECT_EQ(Request().NodeNumber, c.Node);
        EXPECT_EQ(Request().BaudRate, c.Baud);
        EXPECT_EQ(Request().BaudWord, c.BaudWord);
        EXPECT_EQ(Request().BaudGiven, c.BaudGiven);
    }
}

TEST_F(CommandLineTest, TextsCodesAndFlags) {
    ASSERT_EQ(Parse("/N=1 /B=14400 /U=username /F=from field /O=1 /S=3 /Q"), -1);
    EXPECT_EQ(Request().UserText.View(), "USERNAME");
    EXPECT_EQ(Request().FromText.View(), "FROM FIELD");
    EXPECT_EQ(Request().OperationCode, 1);
    EXPECT_EQ(Request().StatusCode, 3);
    EXPECT_EQ(Request().UserGiven & Request().FromGiven & Request().OperationGiven & Request().StatusGiven, true);
    EXPECT_EQ(Request().Quiet, true);
    EXPECT_EQ(Request().Deactivate, false);

    struct Case {
        const char* Tail;
        const char* User;
        bool UserGiven;
        const char* From;
        int16_t Operation;
        bool OperationGiven;
        int16_t Status;
        bool Deactivate, Quiet;
    };
    const Case cases[] = {
        {"/N=1 /U=", "", true, "", 0, false, 0, false, false},
        {"/N=1 /U= /F=X", "", true, "X", 0, false, 0, false, false},
        {"/N=4 /U= /F= /O=1 /Q", "", true, "", 1, true, 0, false, true},
        {"/N=1 /U=A /U=B", "A", true, "", 0, false, 0, false, false},
        {"/N=1 /O=6", "", false, "", 6, true, 0, false, false},
        {"/N=1 /O=2.9 /S=6", "", false, "", 2, true, 6, false, false},
        {"/N=1 /O=", "", false, "", 0, true, 0, false, false},
        {"/N=1 /QUIET", "", false, "", 0, false, 0, false, true},
        {"/N=1 /DEACTIVATE", "", false, "", 0, false, 0, true, false},
        {"/N=3 /F=Lake/Dale", "", false, "LAKE", 0, false, 0, true, false},
        {"/n=2 /u=red fox", "RED FOX", true, "", 0, false, 0, false, false},
        {"/N=2 /U=\x82t\x82 \x84", "\x82T\x82 \x84", true, "", 0, false, 0, false, false},  // only a to z change
        {"\t/N=2 /U=tab", "TAB", true, "", 0, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tail);
        SetUp();
        ASSERT_EQ(Parse(c.Tail), -1);
        EXPECT_EQ(Request().UserText.View(), c.User);
        EXPECT_EQ(Request().UserGiven, c.UserGiven);
        EXPECT_EQ(Request().FromText.View(), c.From);
        EXPECT_EQ(Request().OperationCode, c.Operation);
        EXPECT_EQ(Request().OperationGiven, c.OperationGiven);
        EXPECT_EQ(Request().StatusCode, c.Status);
        EXPECT_EQ(Request().Deactivate, c.Deactivate);
        EXPECT_EQ(Request().Quiet, c.Quiet);
    }
}

TEST_F(CommandLineTest, UnusableRequestsEndInTheUsageScreenOrTheFatalPath) {
    struct Case {
        const char* Tail;
        int Exit;
    };
    // A number that can be read but is out of range ends as an unusable request, while one too
    // large for its type takes the fatal path: node 251 is refused, node 40000 overflows 16 bits.
    // -0.5 is refused because it goes down to -1. abc and E5 read as 0 in the number test above,
    // yet are refused here, although a written /N=0 is accepted.
    const Case cases[] = {
        {"", ExitHelpGiven},
        {"    ", ExitHelpGiven},
        {"/?", ExitHelpGiven},
        {"  /? /N=1 /D", ExitHelpGiven},
        {"/N=1 /?", -1},  // "/?" asks only in front: this is an update
        {"/N=", ExitUnusableRequest},
        {"/N= /D /Q", ExitUnusableRequest},
        {"/N=abc", ExitUnusableRequest},
        {"/N=&H", ExitUnusableRequest},
        {"/N=E5", ExitUnusableRequest},
        {"\t", ExitUnusableRequest},  // only blanks count as nothing
        {"/Q", ExitUnusableRequest},
        {"/B=2400 /U=X", ExitUnusableRequest},
        {"/N=251", ExitUnusableRequest},
        {"/N=-1", ExitUnusableRequest},
        {"/N=-0.5", ExitUnusableRequest},
        {"/N=1 /O=7", ExitUnusableRequest},
        {"/N=1 /O=-1", ExitUnusableRequest},
        {"/N=1 /S=7", ExitUnusableRequest},
        {"/N=1 /S=-1", ExitUnusableRequest},
        {"/N=251 /B=3000000000", ExitUnusableRequest},  // the node is judged first
        {"/N=40000", ExitFatalError},
        {"/N=1 /B=3000000000", ExitFatalError},
        {"/N=1 /B=3000000000 /O=9", ExitFatalError},  // the overflow comes before the code
        {"/N=1 /O=99999", ExitFatalError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tail);
        SetUp();
        EXPECT_EQ(Parse(c.Tail), c.Exit);
    }
}

TEST_F(CommandLineTest, AnOverflowShowsTracebackSix) {
    EXPECT_EQ(Parse("/N=40000"), ExitFatalError);
    EXPECT_EQ(RowText(20, 2, 78), CentredInside(" ++ TRACEBACK: 6"));  // scrolled up by the final line end
    // The CR LF in the searched text makes sure that the number ends after the 6. A missing log
    // counts as empty and so fails the check.
    EXPECT_NE(FileBytes("C:\\PANELSET.ERR").value_or("").find(" ++ TRACEBACK: 6\r\n"), std::string::npos);
}

TEST_F(CommandLineTest, TheResponseFileGivesItsLastLineWithTheNodeSwitchCaseKept) {
    struct Case {
        std::string Contents;
        int Exit;
        int16_t Node;
        std::string User;
        bool Quiet;
    };
    // Texts of exactly the capacity with the line's switches in front.
    const std::string fullBlueJay = "/N=2 /U=Blue Jay" + std::string(255 - 16, 'x');
    const std::string longRemark = "REM " + std::string(1996, 'r');
    const Case cases[] = {
        {"/N=1 /U=Red Fox\r\n/N=2 /U=Blue Jay\r\n", -1, 2, "Blue Jay", false},
        {"/n=3 /u=red fox\r\n", -1, 3, "red fox", false},
        {"/N=1 /U=a\r\n/Q\r\n", -1, 1, "a", false},
        {"/N=1\n/N=5 /U=lf only\n", -1, 5, "lf only", false},
        {"/N=1\r\n/N=7 /Q", -1, 7, "", true},
        {"/U=nobody\r\n", ExitUnusableRequest, 0, "", false},
        {"", ExitUnusableRequest, 0, "", false},
        {"/N=1\r\n/U=x /N=", ExitUnusableRequest, 0, "", false},  // a line that ends in the switch
        {"/N=4\r\n/U=x /N=\r\n", ExitUnusableRequest, 0, "", false},
        {fullBlueJay + "\r\n", -1, 2, "Blue Jay" + std::string(239, 'x'), false},
        {fullBlueJay + "\n", -1, 2, "Blue Jay" + std::string(239, 'x'), false},
        {fullBlueJay, -1, 2, "Blue Jay" + std::string(239, 'x'), false},
        {"/N=1 /U=cr\rinside\r\n", -1, 1, "cr\rinside", false},
        // Lines without the node switch are skipped whatever their length.
        {longRemark + "\r\n/N=3 /U=Red Fox\r\n", -1, 3, "Red Fox", false},
        {"/N=3 /U=Red Fox\r\n" + longRemark + "\r\n", -1, 3, "Red Fox", false},
        {"/N=3 /U=Red Fox\r\n" + std::string(256, 'u') + "\n", -1, 3, "Red Fox", false},
        {"/N=3 /U=Red Fox\r\n" + std::string(5000, 'z'), -1, 3, "Red Fox", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Contents);
        SetUp();
        PutFile("C:\\RESP.TXT", c.Contents);
        ASSERT_EQ(Parse("   @RESP.TXT"), c.Exit);
        if (c.Exit != -1) continue;
        EXPECT_EQ(Request().NodeNumber, c.Node);
        EXPECT_EQ(Request().UserText.View(), c.User);
        EXPECT_EQ(Request().Quiet, c.Quiet);
        EXPECT_EQ(OpenFileCount(), 0);
    }
}

TEST_F(CommandLineTest, AResponseFileLineIsNotBoundToTheCommandLineLength) {
    // With "/N=9 /U=" in front the line has 208 characters, more than a DOS command tail can carry
    // but less than the 255 a text holds. The lower-case name also shows that the file is found
    // whatever the case.
    std::string user(200, 'x');
    PutFile("C:\\RESP.TXT", "/N=9 /U=" + user + "\r\n");
    ASSERT_EQ(Parse("@resp.txt"), -1);
    EXPECT_EQ(Request().UserText.View(), user);
}

TEST_F(CommandLineTest, TheAtTextIsSearchedItselfUnlessItNamesExactlyOneEntry) {
    struct Case {
        std::vector<const char*> Files;
        const char* Directory;
        const char* Tail;
        int Exit;
        int16_t Node;
    };
    // Exactly one matching entry is opened as the response file; with none or several, the
    // switches are looked for in the text after the @ instead. The files hold node 1, so 4 and 6
    // can only come from the command line. A directory counts as an entry too, which is why
    // DIR.TXT is fatal and not merely unusable: it is found but cannot be opened.
    const Case cases[] = {
        {{"ONE.TXT"}, nullptr, "@NOSUCH.TXT /N=4", -1, 4},
        {{"ONE.TXT"}, nullptr, "@NOSUCH.TXT", ExitUnusableRequest, 0},
        {{"ONE.TXT"}, nullptr, "@*.TXT", ExitFatalError, 0},  // one match, but a pattern cannot be opened
        {{"ONE.TXT", "TWO.TXT"}, nullptr, "@*.TXT", ExitUnusableRequest, 0},
        {{"ONE.TXT", "TWO.TXT"}, nullptr, "@*.TXT /N=6", -1, 6},
        {{}, "C:\\DIR.TXT", "@DIR.TXT", ExitFatalError, 0},
        {{"HIDDEN.TXT"}, nullptr, "@HIDDEN.TXT", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tail);
        SetUp();
        // Every file is made hidden, so a search that left hidden entries out would find nothing
        // and fail the cases that rely on a match.
        for (const char* name : c.Files) PutFile(std::string("C:\\") + name, "/N=1\r\n", AttrHidden);
        if (c.Directory) MakeDirectory(c.Directory);
        ASSERT_EQ(Parse(c.Tail), c.Exit);
        if (c.Exit == -1) {
            EXPECT_EQ(Request().NodeNumber, c.Node);
        }
    }
}

TEST(TextFileFailureTest, DosRefusalsAndDeviceErrorsGetTheRuntimesFailureNumbers) {
    struct Case {
        uint16_t Dos;
        uint8_t Device;
        int16_t Failure;
    };
    // The device code decides when the DOS code only says that a trap failed the call, and also
    // when DOS reports success, as in the last row. Several causes share one number: sharing and
    // lock violations and a write-protected disk all count as permission denied, whereas DOS's own
    // access denied has a number of its own.
    const Case cases[] = {
        {DosFileNotFound, 0, FailureFileNotFound},
        {DosPathNotFound, 0, FailurePathNotFound},
        {DosTooManyOpenFiles, 0, FailureTooManyFiles},
        {DosAccessDenied, 0, FailureAccessError},
        {DosSharingViolation, 0, FailurePermissionDenied},
        {DosLockViolation, 0, FailurePermissionDenied},
        {DosFailedByTrap, DeviceWriteProtected, FailurePermissionDenied},
        {DosFailedByTrap, DeviceUnknownUnit, FailureDeviceUnavailable},
        {DosFailedByTrap, DeviceNotReady, FailureDiskNotReady},
        {DosFailedByTrap, DeviceUnknownMedia, FailureDiskMedia},
        {DosFailedByTrap, DeviceReadFault, FailureDeviceIo},
        {DosFailedByTrap, DeviceGeneralFailure, FailureDeviceIo},
        {DosSuccess, DeviceNotReady, FailureDiskNotReady},
    };
    // The device code is widened for the message because a stream prints a uint8_t as a character.
    for (const Case& c : cases)
        EXPECT_EQ(FailureForDosError(c.Dos, c.Device), c.Failure) << c.Dos << "/" << int(c.Device);
}

// A failure of the response file is a trapped failure with its number.  A
// second one while the handler has not yet shown the first (the close of
// the response file failing as well) ends the run at once, unreported.
TEST_F(CommandLineTest, AResponseFileThatCannotBeReadEndsInTheFatalPath) {
    struct Case {
        faulty::Outcome Fault;
        bool CloseFails;
        int Shown;
        const char* Text;
        bool Logged;
    };
    // Shown is the row of the message before the last scroll, so the check looks one row higher.
    // The first two failures have a message of their own and leave no log; the CRC error has none
    // and is shown and logged by number. In the last case the failing close comes before anything
    // is shown, so the row is empty and there is no log.
    const Case cases[] = {
        {faulty::DeviceError(DeviceNotReady), false, 22, "FLOPPY DISK DOOR IS OPEN - CLOSE IT, THEN START OVER", false},
        {faulty::DosError(DosLockViolation), false, 22, "DOS REFUSES ACCESS TO TARGET FILE - CHECK DIRECTORY", false},
        {faulty::DeviceError(DeviceCrcError), false, 21, " ++ TRACEBACK: 57", true},
        {faulty::DeviceError(DeviceCrcError), true, 21, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + (c.CloseFails ? " (the close fails too)" : ""));
        SetUp();
        PutFile("C:\\RESP.TXT", "/N=1\r\n");
        // The faults are installed after the file is in place, so that preparing the case is not
        // disturbed by them.
        faulty::InstallOver(FakeOps());
        faulty::FailCall(faulty::Op::Read, 1, c.Fault, "RESP.TXT");
        if (c.CloseFails)
            faulty::FailCall(faulty::Op::Close, 1, faulty::DeviceErrorAfterSuccess(DeviceWriteFault), "RESP.TXT");
        EXPECT_EQ(Parse("@RESP.TXT"), ExitFatalError);
        EXPECT_EQ(RowText(c.Shown - 1, 2, 78), CentredInside(c.Text));  // scrolled up by the final line end
        EXPECT_EQ(FileExists("C:\\PANELSET.ERR"), c.Logged);
        // The run must end once, even when the close fails while the read failure is being
        // handled, and no handle may stay open on the way out.
        EXPECT_EQ(ExitCalls(), 1);
        EXPECT_EQ(OpenFileCount(), 0);
        EXPECT_EQ(faulty::UntrappedDeviceErrors(), 0u);
    }
}

TEST_F(CommandLineTest, ACommandTailLongerThanATextHoldsRunsOutOfTextSpace) {
    // With "/N=1 /U=" the tail has 308 characters, above the 255 a text holds, which gives failure
    // 14 and not a shortened user name.
    EXPECT_EQ(Parse("/N=1 /U=" + std::string(300, 'x')), ExitFatalError);
    EXPECT_EQ(RowText(20, 2, 78), CentredInside(" ++ TRACEBACK: 14"));
}

TEST_F(CommandLineTest, ALineLongerThanATextHoldsRunsOutOfTextSpaceWhenItCarriesTheNodeSwitch) {
    const std::string filler(400, 'x');
    // Each of these lines with the node switch is over 255 characters, and none is cut short or
    // passed over for the usable /N=9 before it. In the second, 8 + 247 characters and the first
    // CR make 256, since only the CR next to the LF is dropped. In the last two the switch starts
    // at character 255 and 254, so a search that looks at 255 characters at a time would see only
    // "/" or "/N" and skip the line as one without the switch.
    const std::string cases[] = {
        "/N=1 /U=" + filler + "\r\n",
        "/N=1 /U=" + std::string(247, 'x') + "\r\r\n",  // 256 bytes: the first CR is part of the line
        "/N=1 /U=" + std::string(247, 'x') + "y\n",
        "/N=9\r\n/U=" + filler + " /N=2\r\n",             // the switch beyond the first text's worth
        "/N=9\r\n" + std::string(254, 'x') + "/N=2\r\n",  // the switch split where a text ends
        "/N=9\r\n" + std::string(253, 'x') + "/N=2\r\n",
    };
    for (const std::string& contents : cases) {
        SCOPED_TRACE(contents.substr(0, 12));
        SetUp();
        PutFile("C:\\RESP.TXT", contents);
        EXPECT_EQ(Parse("@RESP.TXT"), ExitFatalError);
        EXPECT_EQ(RowText(20, 2, 78), CentredInside(" ++ TRACEBACK: 14"));
        EXPECT_EQ(OpenFileCount(), 0);
    }
}

}  // namespace
}  // namespace panelset
