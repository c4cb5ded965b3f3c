// The fatal path: rows 20 to 23 on each of its ways, the PANELSET.ERR entry
// byte for byte, the closing pause, and failures met while it runs.
#include "errors/fatal_error.h"

#include "driver/main_sequence.h"
#include "platform/faulty/faulty_platform.h"
#include "screen/screen_helpers.h"
#include "unit_support.h"

namespace panelset {
namespace {

using namespace fake;

constexpr const char* Rule = "-----------------------";
constexpr const char* VersionText = "PANELSET is compatible with Wildcat! version 4.x ONLY!";
constexpr const char* FiveSeconds = " Program will terminate in 5 seconds - or strike any key ";
constexpr const char* FifteenSeconds = "Program will terminate in 15 seconds - or strike any key";
constexpr const char* WriteItDown = ">>PLEASE WRITE DOWN THE ERROR INFORMATION<<";

class FatalErrorTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        SetTime(14, 3, 27, 0);
        StartUp();
        UseColours(15, 0);  // the colours of the main sequence's messages
        FillScreen('.', 0);
    }
    // Enters the handler as the core does: directly, or through the trap.
    int EnterDirectly() {
        return ExitCodeOf([] { HandleFatalError(); }).value_or(-1);
    }
    int EnterTrapped(int16_t failure) {
        return ExitCodeOf([&] { RaiseFailure(failure); }).value_or(-1);
    }
    std::string Log() { return FileBytes("C:\\PANELSET.ERR").value_or("<no log>"); }
    static std::string Entry(std::initializer_list<std::string> middle) {
        std::string entry = "\r\n" + std::string(Rule) + "\r\nError occurred at: 14:03:27 on 06-21-1994\r\n";
        for (const std::string& line : middle) entry += line + "\r\n";
        return entry + Rule + "\r\n";
    }
    // The run ends with a line end on the last row, which scrolls the
    // screen up by one: what the handler put on row r is then on row r - 1.
    static int Shown(int row) { return row - 1; }
    void ExpectBand(int row, const std::string& text) {
        EXPECT_EQ(RowText(Shown(row), 2, 78), CentredInside(text)) << "row " << row;
    }
};

TEST_F(FatalErrorTest, DirectEntryWithTextShowsItLogsItAndPausesFiveSeconds) {
    State.ErrorText.Assign(VersionText);
    EXPECT_EQ(EnterDirectly(), ExitFatalError);
    ExpectBand(20, VersionText);
    ExpectBand(21, "");
    ExpectBand(22, WriteItDown);
    ExpectBand(23, FiveSeconds);
    EXPECT_EQ(RowText(Shown(20), 1, 1) + RowText(Shown(20), 79, 80), "...");  // the box's columns stay
    EXPECT_EQ(Log(), Entry({VersionText}));
    EXPECT_EQ(KeyChecks(), 50);
    EXPECT_EQ(CellAttribute(Shown(22), 20), Attribute(14, 1));
    EXPECT_EQ(CellAttribute(Shown(23), 20), Attribute(14, 1));
    EXPECT_EQ(RowText(25), Repeat(' ', 80));  // the line end's new row, in 7 on 0
    EXPECT_EQ(CellAttribute(25, 1), Attribute(7, 0));
    EXPECT_EQ(fake::CursorRow(), 25);
    EXPECT_EQ(fake::CursorColumn(), 1);
}

TEST_F(FatalErrorTest, AKeyCutsTheClosingPauseShort) {
    State.ErrorText.Assign(VersionText);
    PushKeyAfter(150);
    EXPECT_EQ(EnterDirectly(), ExitFatalError);
    EXPECT_EQ(KeyChecks(), 15);
    EXPECT_EQ(PendingKeys(), 0);
}

TEST_F(FatalErrorTest, DirectEntryWithECodeShowsTheCodeAndEndsAtOnce) {
    State.CallFailure = Refused(DosFileNotFound);
    EXPECT_EQ(EnterDirectly(), ExitFatalError);
    ExpectBand(20, "");
    ExpectBand(21, "");
    ExpectBand(22, "ECode error: 258, Element: 0");
    ExpectBand(23, "");
    EXPECT_EQ(Log(), Entry({" ++ ECode:  258"}));
    EXPECT_EQ(KeyChecks(), 0);
}

TEST_F(FatalErrorTest, TrappedFailureShowsItsTracebackAndTakesTheClosingPath) {
    EXPECT_EQ(EnterTrapped(FailureOverflow), ExitFatalError);
    ExpectBand(20, "");
    ExpectBand(21, " ++ TRACEBACK: 6");
    ExpectBand(22, WriteItDown);
    ExpectBand(23, FiveSeconds);
    EXPECT_EQ(Log(), Entry({" ++ TRACEBACK: 6"}));
    EXPECT_EQ(KeyChecks(), 50);
}

TEST_F(FatalErrorTest, TrappedFailureWithAnECodeLogsBothAndBlanksTheTraceback) {
    State.CallFailure = Refused(DosAccessDenied);
    State.ErrorText.Assign("both");
    EXPECT_EQ(EnterTrapped(FailureFileNotFound), ExitFatalError);
    ExpectBand(20, "both");
    ExpectBand(21, "");
    ExpectBand(22, "ECode error: 261, Element: 0");
    EXPECT_EQ(Log(), Entry({" ++ TRACEBACK: 53", " ++ ECode:  261", "both"}));
    EXPECT_EQ(KeyChecks(), 0);
}

TEST_F(FatalErrorTest, DeviceFailuresShowTheirTextAndWaitFifteenSecondsWithoutALog) {
    struct Case {
        int16_t Failure;
        const char* Text;
    };
    const Case cases[] = {
        {FailurePermissionDenied, "DOS REFUSES ACCESS TO TARGET FILE - CHECK DIRECTORY"},
        {FailureDiskNotReady, "FLOPPY DISK DOOR IS OPEN - CLOSE IT, THEN START OVER"},
        {FailureDiskMedia, "FAULTY FLOPPY DISK - PLEASE USE ANOTHER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Failure);
        SetUp();
        State.ErrorText.Assign("shown first");
        EXPECT_EQ(EnterTrapped(c.Failure), ExitFatalError);
        ExpectBand(20, "shown first");
        ExpectBand(22, c.Text);
        ExpectBand(23, FifteenSeconds);
        EXPECT_EQ(CellAttribute(Shown(22), 40), Attribute(14, 1));
        EXPECT_EQ(CellAttribute(Shown(23), 40), Attribute(7, 0));
        EXPECT_FALSE(FileExists("C:\\PANELSET.ERR"));
        EXPECT_EQ(KeyChecks(), 150);
    }
}

TEST_F(FatalErrorTest, FailuresAboveSeventyTwoEndAtOnceWithBlankRowsAndNoLog) {
    EXPECT_EQ(EnterTrapped(FailurePathNotFound), ExitFatalError);
    ExpectBand(22, "");
    ExpectBand(23, "");
    EXPECT_FALSE(FileExists("C:\\PANELSET.ERR"));
    EXPECT_EQ(KeyChecks(), 0);
}

TEST_F(FatalErrorTest, ALongTextShowsItsFirstSeventySixCharactersAndIsLoggedWhole) {
    std::string text;
    for (int i = 0; i < 90; ++i) text += static_cast<char>('a' + i % 26);
    State.ErrorText.Assign(text);
    EXPECT_EQ(EnterDirectly(), ExitFatalError);
    EXPECT_EQ(RowText(Shown(20), 2, 77), text.substr(0, 76));
    EXPECT_EQ(Log(), Entry({text}));
}

TEST_F(FatalErrorTest, TheEntryIsAppendedToAnExistingLogInTheCurrentDirectory) {
    SetCurrentDirectory("C:\\WC");
    PutFile("C:\\WC\\PANELSET.ERR", "earlier\r\n");
    State.CallFailure = Refused(DosFileNotFound);
    EXPECT_EQ(EnterDirectly(), ExitFatalError);
    EXPECT_EQ(FileBytes("C:\\WC\\PANELSET.ERR"), "earlier\r\n" + Entry({" ++ ECode:  258"}));
    EXPECT_FALSE(FileExists("C:\\PANELSET.ERR"));
    EXPECT_EQ(OpenFileCount(), 0);
}

// A run killed in the middle of its one write of an entry leaves a line
// without its end; the next entry begins on a line of its own, and a log
// that ends well gets nothing more.  A log that cannot be read back is
// appended to as it always was.
TEST_F(FatalErrorTest, AnEntryAfterALineCutShortBeginsOnANewLine) {
    struct Case {
        const char* Name;
        std::string Before;
        const char* Between;
        bool ReadRefused = false;
    };
    const Case cases[] = {
        {"cut inside a line", "\r\n-----\r\nError occ", "\r\n"},
        {"cut between CR and LF", "earlier\r", "\r\n"},
        {"a single byte", "x", "\r\n"},
        {"a line feed alone", "earlier\n", "\r\n"},
        {"a whole entry", "earlier\r\n", ""},
        {"a bare CR LF", "\r\n", ""},
        {"empty", "", ""},
        {"cut, but the end cannot be read", "earlier", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        PutFile("C:\\PANELSET.ERR", c.Before);
        faulty::InstallOver(FakeOps());
        if (c.ReadRefused)
            faulty::FailNextCalls(faulty::Op::Read, 1, faulty::DosError(DosAccessDenied), "PANELSET.ERR");
        State.CallFailure = Refused(DosFileNotFound);
        EXPECT_EQ(EnterDirectly(), ExitFatalError);
        EXPECT_EQ(Log(), c.Before + c.Between + Entry({" ++ ECode:  258"}));
        EXPECT_EQ(faulty::Calls(faulty::Op::Write), 1u) << "one write for the whole entry";
        EXPECT_EQ(OpenFileCount(), 0);
    }
}

// Another PANELSET may be appending to the same log at the same moment.
// Every run takes the log's entry lock before it looks at the log's end and
// lets it go once its entry is written; DOS has no append of its own, so the
// end is sought under that lock.  Whatever the other appender does, the
// entry lands whole after everything else.
TEST_F(FatalErrorTest, TheEntryLandsWholeAtTheEndWhileOthersAppend) {
    struct Case {
        const char* Name;
        uint32_t LockRefusals;  // the other appender holds the lock for this many attempts
        bool OtherEntryBeforeTheLock;
        bool Share;
    };
    const Case cases[] = {
        {"another entry lands while the lock is taken", 0, true, true},
        {"the lock is held for a few attempts", 5, false, true},
        {"the lock is held for every attempt: written anyway", 1000, false, true},
        {"no SHARE: nothing to lock", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        SetShareLoaded(c.Share);
        PutFile("C:\\PANELSET.ERR", "earlier\r\n");
        faulty::InstallOver(FakeOps());
        if (c.OtherEntryBeforeTheLock)
            faulty::OnCall(
                faulty::Op::Lock, 1, [] { PutFile("C:\\PANELSET.ERR", "earlier\r\nother\r\n"); }, "PANELSET.ERR");
        if (c.LockRefusals > 0)
            faulty::FailNextCalls(faulty::Op::Lock, c.LockRefusals, faulty::DosError(DosLockViolation), "PANELSET.ERR");
        State.CallFailure = Refused(DosFileNotFound);
        EXPECT_EQ(EnterDirectly(), ExitFatalError);
        const std::string before = c.OtherEntryBeforeTheLock ? "earlier\r\nother\r\n" : "earlier\r\n";
        EXPECT_EQ(Log(), before + Entry({" ++ ECode:  258"}));
        EXPECT_EQ(faulty::Calls(faulty::Op::Write), 1u) << "one write for the whole entry";
        EXPECT_EQ(OpenFileCount(), 0);
    }
}

// A line end missing while another run holds the entry lock belongs to an
// entry still on its way in, however long it takes: the run waits for the
// lock and then finds the log ending well.  A timed second look would take
// the half entry for a cut one and put a needless empty line after it.
TEST_F(FatalErrorTest, AnEntryHalfWrittenUnderTheLockIsNotTakenForACutOne) {
    SetShareLoaded(true);
    const std::string whole = "earlier\r\n\r\n-----\r\nError occurred\r\n-----\r\n";
    PutFile("C:\\PANELSET.ERR", whole.substr(0, 20));
    static uint16_t other;
    ASSERT_EQ(Platform->OpenFile("C:\\PANELSET.ERR", 66, &other), DosSuccess);
    ASSERT_EQ(FakeOps()->LockRegion(other, 0x7FFFFFF0, 1, true), DosSuccess);
    faulty::InstallOver(FakeOps());
    // The other run's write goes on only after many of this run's attempts.
    static std::string rest;
    rest = whole;
    faulty::OnCall(
        faulty::Op::Lock, 40,
        [] {
            PutFile("C:\\PANELSET.ERR", rest);
            FakeOps()->LockRegion(other, 0x7FFFFFF0, 1, false);
            FakeOps()->CloseFile(other);
        },
        "PANELSET.ERR");
    State.CallFailure = Refused(DosFileNotFound);
    EXPECT_EQ(EnterDirectly(), ExitFatalError);
    EXPECT_EQ(Log(), whole + Entry({" ++ ECode:  258"}));
    EXPECT_EQ(OpenFileCount(), 0);
}

// Two failing runs may both find no log and both create it.  From DOS 3 on
// the later creator meets the earlier one's file and appends to it; DOS 2
// has only the create that empties a file, so there the later one's entry
// is all that stays.
TEST_F(FatalErrorTest, ALogCreatedByAnotherRunAtTheSameMomentKeepsItsEntry) {
    struct Case {
        const char* Name;
        uint8_t DosMajor;
        bool OtherEntryKept;
    };
    const Case cases[] = {
        {"DOS 5: created only where there is none", 5, true},
        {"DOS 3.30", 3, true},
        {"DOS 2: the create empties it", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        SetDosVersion(c.DosMajor, c.DosMajor == 3 ? 30 : 0);
        StartUp();
        faulty::InstallOver(FakeOps());
        // The first call that may make the file is the hosts' open for
        // appending, which DOS refuses; the second comes after the open
        // that found no log.
        faulty::OnCall(
            faulty::Op::Create, 2, [] { PutFile("C:\\PANELSET.ERR", "other entry\r\n"); }, "PANELSET.ERR");
        State.CallFailure = Refused(DosFileNotFound);
        EXPECT_EQ(EnterDirectly(), ExitFatalError);
        EXPECT_EQ(Log(), (c.OtherEntryKept ? "other entry\r\n" : "") + Entry({" ++ ECode:  258"}));
        EXPECT_EQ(faulty::Calls(faulty::Op::Create), 2u);
        EXPECT_EQ(OpenFileCount(), 0);
    }
}

TEST_F(FatalErrorTest, TheTimeLineRoundsTheHundredthsAndWritesTheDateMonthFirst) {
    struct Case {
        ClockTime Time;
        CalendarDate Date;
        const char* Line;
    };
    const Case cases[] = {
        {{14, 3, 27, 49}, {1994, 6, 21}, "Error occurred at: 14:03:27 on 06-21-1994"},
        {{14, 3, 27, 50}, {1994, 6, 21}, "Error occurred at: 14:03:28 on 06-21-1994"},
        {{9, 5, 59, 99}, {2000, 1, 2}, "Error occurred at: 09:06:00 on 01-02-2000"},
        {{0, 59, 59, 70}, {2026, 12, 31}, "Error occurred at: 01:00:00 on 12-31-2026"},
        {{23, 59, 59, 49}, {2026, 12, 31}, "Error occurred at: 23:59:59 on 12-31-2026"},
        {{23, 59, 59, 70}, {2026, 12, 31}, "Error occurred at: 23:59:59 on 12-31-2026"},
        {{0, 0, 0, 0}, {2027, 1, 1}, "Error occurred at: 00:00:00 on 01-01-2027"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        SetUp();
        SetTime(c.Time.Hour, c.Time.Minute, c.Time.Second, c.Time.Hundredths);
        SetDate(c.Date.Year, c.Date.Month, c.Date.Day);
        State.CallFailure = Refused(DosFileNotFound);
        EnterDirectly();
        EXPECT_EQ(Log(), "\r\n" + std::string(Rule) + "\r\n" + c.Line + "\r\n ++ ECode:  258\r\n" + Rule + "\r\n");
    }
}

TEST_F(FatalErrorTest, QuietModeChangesNothingOnTheScreen) {
    State.Request.Quiet = true;
    State.ErrorText.Assign(VersionText);
    EnterDirectly();
    ExpectBand(20, VersionText);
    ExpectBand(22, WriteItDown);
}

// A read-only log is refused like any other file access (75); one that
// another program holds is a sharing conflict (70), which has its own text.
TEST_F(FatalErrorTest, ALogThatCannotBeOpenedTakesTheDevicePathWithoutAnEntry) {
    struct Case {
        const char* Name;
        bool ReadOnly;
        const char* Row22;
        const char* Row23;
        int Ticks;
    };
    const Case cases[] = {
        {"read-only", true, "", "", 0},
        {"held by another program", false, "DOS REFUSES ACCESS TO TARGET FILE - CHECK DIRECTORY", FifteenSeconds, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        PutFile("C:\\PANELSET.ERR", "old", c.ReadOnly ? AttrReadOnly : 0);
        if (!c.ReadOnly) RefuseOpens("C:\\PANELSET.ERR", DosSharingViolation);
        State.ErrorText.Assign(VersionText);
        EXPECT_EQ(EnterDirectly(), ExitFatalError);
        ExpectBand(20, VersionText);
        ExpectBand(22, c.Row22);
        ExpectBand(23, c.Row23);
        EXPECT_EQ(KeyChecks(), c.Ticks);
        EXPECT_EQ(FileBytes("C:\\PANELSET.ERR"), "old");
    }
}

TEST_F(FatalErrorTest, ALogOnAFullDiskEndsTheRunInsteadOfRetryingTheEntry) {
    SetDriveFreeBytes('C', 10);
    SetSampleBudget(100000);
    State.ErrorText.Assign(VersionText);
    EXPECT_EQ(EnterDirectly(), ExitFatalError);
    EXPECT_LE(CreateCalls() + OpenCalls(), 2);
    EXPECT_EQ(ExitCalls(), 1);
    // The write that came up short ends the run there: what fitted stays,
    // and no closing pause follows.
    EXPECT_EQ(Log(), Entry({VersionText}).substr(0, 10));
    EXPECT_EQ(KeyChecks(), 0);
    ExpectBand(22, "");
}

TEST_F(FatalErrorTest, ALogOnADriveThatIsNotReadyTakesTheDiskNotReadyPath) {
    State.CallFailure = Refused(DosFileNotFound);
    RaiseDeviceErrorOnNextCall(DeviceNotReady);  // the log's open
    EXPECT_EQ(EnterDirectly(), ExitFatalError);
    ExpectBand(22, "FLOPPY DISK DOOR IS OPEN - CLOSE IT, THEN START OVER");
    EXPECT_EQ(UntrappedCriticalErrors(), 0);
}

}  // namespace
}  // namespace panelset
