// The DOS service layer over the fake: the ECode numbering, the
// offset-0 rule, short transfers, the critical-error trap, and the three
// location services.
#include "dos/handle_service.h"
#include "dos/location_service.h"
#include "driver/main_sequence.h"
#include "platform/faulty/faulty_platform.h"
#include "unit_support.h"

namespace panelset {
namespace {

using namespace fake;

// Runs the DOS handle and location services against a fake DOS and checks the ECode each outcome
// turns into. An ECode of 0 is success, a DOS refusal is 256 plus its code, and a device error
// seen by the trap keeps its own small number. Tests place files, drives or an environment in the
// fake, call a service through the fixture's helpers and then read the ECode the helper left
// behind. Where a certain call must fail, the faulty platform is laid over the fake first.
// Start-up and the fixed-capacity texts that carry names and directories are tested as well.
class HandleServiceTest : public CoreTest {
protected:
    uint16_t Handle = 0;
    int16_t ECode = 0;

    // Handle is cleared first, so that a refused open shows as 0 and not as the handle of an
    // earlier one. The NUL is added here because names are passed with their terminator.
    void Open(const std::string& name, uint8_t mode) {
        Handle = 0;
        std::string zname = name + '\0';
        ECode = ECodeOf(OpenHandle(zname, mode, Handle));
    }
    // Handle keeps its value after the close, which lets a test close the same one twice.
    void Close() { ECode = ECodeOf(CloseFileHandle(Handle)); }
    // Passes on the count and keeps the failure in ECode, so a test can tell a short read, which
    // has ECode 0, from a transfer that failed.
    uint16_t Transfer(TransferDirection direction, uint32_t offset, uint8_t* buffer, uint16_t count) {
        TransferOutcome outcome = TransferBlock(Handle, direction, offset, buffer, count);
        ECode = ECodeOf(outcome.Failure);
        return outcome.Count;
    }
};

// The numbers follow from DOS's own codes: 2, file not found, gives 258; 3, path not found, 259;
// 5, access denied, 261; and 32, sharing violation, 288.
TEST_F(HandleServiceTest, OpenReportsDosRefusalsAsTwoHundredFiftySixPlusTheCode) {
    PutFile("C:\\WC\\NODEINFO.DAT", std::string(482, 'n'));
    PutFile("C:\\WC\\LOCKED.DAT", "x", AttrReadOnly);
    PutFile("C:\\WC\\HELD.DAT", "x");
    RefuseOpens("C:\\WC\\HELD.DAT", DosSharingViolation);
    struct Case {
        const char* Name;
        uint16_t Mode;
        int16_t ECode;
    };
    const Case cases[] = {
        {"C:\\WC\\NODEINFO.DAT", 66, 0}, {"C:\\WC\\NODEINFO.DAT", 64, 0},        {"C:\\WC\\NODEINFO.DAT", 2, 0},
        {"C:\\WC\\NOSUCH.DAT", 66, 258}, {"C:\\NOWHERE\\NODEINFO.DAT", 66, 259}, {"C:\\WC\\LOCKED.DAT", 66, 261},
        {"C:\\WC\\HELD.DAT", 66, 288},
    };
    for (const Case& c : cases) {
        Open(c.Name, c.Mode);
        EXPECT_EQ(ECode, c.ECode) << c.Name;
        // A handle is given exactly when the open succeeds, so callers may test either one.
        EXPECT_EQ(Handle != 0, c.ECode == 0) << c.Name;
        if (Handle) CloseQuietly(Handle);
    }
    // With no handle to be had, even a file that opened before is refused: too many open files is
    // DOS code 4, so 260.
    SetMaxOpenFiles(0);
    Open("C:\\WC\\NODEINFO.DAT", 66);
    EXPECT_EQ(ECode, 260);
    EXPECT_EQ(Handle, 0);
}

TEST_F(HandleServiceTest, ClosingANotOpenHandleIsRefused) {
    PutFile("C:\\A.DAT", "a");
    Open("C:\\A.DAT", 64);
    Close();
    EXPECT_EQ(ECode, 0);
    EXPECT_EQ(OpenFileCount(), 0);
    // The handle is stale by now; DOS code 6, invalid handle, gives 262.
    Close();
    EXPECT_EQ(ECode, 262);
    CloseQuietly(Handle);  // says nothing of the refusal
}

// Offset 0 means no seek, so it cannot be used to reach the start of the file; FileSizeAndRewind
// does that. A read at 241 leaves the file at 482, and the next one with offset 0 goes on from
// there.
TEST_F(HandleServiceTest, TransfersAtOffsetZeroHappenWhereTheFileStands) {
    std::string bytes;
    // The file holds 252 records of 241 bytes. The pattern repeats every 251 bytes, not every 241,
    // so the first byte of a record tells which place was read.
    for (int i = 0; i < 60732; ++i) bytes += static_cast<char>(i % 251);
    PutFile("C:\\NODEINFO.DAT", bytes);
    Open("C:\\NODEINFO.DAT", 66);
    uint8_t buffer[241];
    EXPECT_EQ(Transfer(FileOpRead, 241, buffer, 241), 241);
    EXPECT_EQ(Transfer(FileOpRead, 0, buffer, 241), 241);  // follows on at 482
    EXPECT_EQ(buffer[0], uint8_t(482 % 251));
    SizeOutcome measured = FileSizeAndRewind(Handle);
    EXPECT_EQ(ECodeOf(measured.Failure), 0);
    EXPECT_EQ(measured.Size, 60732u);
    EXPECT_EQ(Transfer(FileOpRead, 0, buffer, 241), 241);  // now at the start
    EXPECT_EQ(buffer[0], 0);
    // Only 100 bytes are left before the end. A short read is no failure, and neither is the read
    // after it, which gets 0 bytes.
    EXPECT_EQ(Transfer(FileOpRead, 60732 - 100, buffer, 241), 100);
    EXPECT_EQ(ECode, 0);
    EXPECT_EQ(Transfer(FileOpRead, 0, buffer, 241), 0);
    EXPECT_EQ(ECode, 0);
    std::fill(buffer, buffer + 241, 'w');
    // This write has a real offset, so it seeks back from the end and replaces the second record
    // without making the file longer.
    EXPECT_EQ(Transfer(FileOpWrite, 241, buffer, 241), 241);
    EXPECT_EQ(FileBytes("C:\\NODEINFO.DAT")->substr(241, 241), std::string(241, 'w'));
    EXPECT_EQ(FileBytes("C:\\NODEINFO.DAT")->size(), 60732u);
}

TEST_F(HandleServiceTest, AFailedTransferMovesNothingAndAShortWriteIsNoSuccess) {
    PutFile("C:\\NODEINFO.DAT", std::string(482, 'n'));
    Open("C:\\NODEINFO.DAT", 66);
    // The layer goes in only after the open, so just the transfers below meet the planned
    // failures.
    faulty::InstallOver(FakeOps());
    uint8_t buffer[241] = {};
    faulty::FailCall(faulty::Op::Read, 1, faulty::DosError(DosLockViolation));
    EXPECT_EQ(Transfer(FileOpRead, 241, buffer, 241), 0);
    EXPECT_EQ(ECode, 256 + 33);
    // A seek that fails is reported with its own code, 256 + 6, like a failure of the transfer
    // itself.
    faulty::FailCall(faulty::Op::Seek, 1, faulty::DosError(DosInvalidHandle));
    Transfer(FileOpRead, 241, buffer, 241);
    EXPECT_EQ(ECode, 262);
    // DOS itself reports no error when it writes fewer bytes than asked, so the service must
    // compare the counts. The 100 bytes written are given as 0.
    faulty::FailCall(faulty::Op::Write, 1, faulty::ShortTransfer(100));
    EXPECT_EQ(Transfer(FileOpWrite, 241, buffer, 241), 0);
    EXPECT_NE(ECode, 0);  // a disk that took only part of the record has not stored it
}

TEST_F(HandleServiceTest, DeviceErrorsFailTheCallWithoutAPromptAndAreNumberedByTheTrap) {
    PutFile("C:\\A.DAT", "a");
    SetDriveNotReady('A', true);
    Open("A:\\MAKEWILD.DAT", 64);
    EXPECT_NE(ECode, 0);
    EXPECT_EQ(Handle, 0);
    // Zero means that the trap was in place when the device error came up; the next check shows
    // that it is taken out again after the call.
    EXPECT_EQ(UntrappedCriticalErrors(), 0);
    EXPECT_FALSE(DeviceTrapInstalled());

    // DOS said yes, but the trap saw a device error: the number is the ECode.
    struct Case {
        uint8_t Device;
        int16_t ECode;
    };
    // The device number is the ECode as it stands, without the 256 of a DOS refusal: general
    // failure gives 12, not 268.
    for (const Case& c : {Case{DeviceGeneralFailure, 12}, Case{DeviceNotReady, 2}, Case{DeviceWriteProtected, 0}}) {
        RaiseDeviceErrorOnNextCall(c.Device, true);
        Open("C:\\A.DAT", 64);
        EXPECT_EQ(ECode, c.ECode) << int(c.Device);
        CloseQuietly(Handle);
    }
    EXPECT_EQ(UntrappedCriticalErrors(), 0);
}

// Sharing modes came with DOS 3, so 2.11 gets 0 and the later versions get 64, the value the opens
// above add to the access mode: 64 + 2 = 66.
TEST_F(HandleServiceTest, StartUpTakesTheSharingModeFromTheDosVersion) {
    struct Case {
        uint8_t Major, Minor;
        uint16_t ShareMode;
    };
    for (const Case& c : {Case{3, 30, 64}, Case{2, 11, 0}, Case{5, 0, 64}, Case{7, 10, 64}}) {
        SetDosVersion(c.Major, c.Minor);
        StartUp();
        EXPECT_EQ(State.DosMajor, c.Major);
        EXPECT_EQ(State.ShareMode, c.ShareMode);
    }
}

// Every text fits a file name with its NUL; a longer name is never cut to
// another file's name but is out of text space, as a text would be.
TEST_F(HandleServiceTest, AFileNameIsATextAndItsNulAndNothingLonger) {
    StartUp();
    ZName name;
    MakeZName(std::string(TextCapacity, 'A'), name);
    EXPECT_EQ(name.View(), std::string(TextCapacity, 'A') + '\0');
    const std::string longer(TextCapacity + 1, 'A');
    // The name is one character over. The run ends with the fatal exit code, and the failure
    // number can be read in the error file.
    EXPECT_EQ(ExitCodeOf([&] { MakeZName(longer, name); }), ExitFatalError);
    EXPECT_NE(FileBytes("C:\\PANELSET.ERR").value_or("").find(" ++ TRACEBACK: 14\r\n"), std::string::npos);
}

// A text takes whole pieces up to its capacity; a piece that would grow it
// past that ends the run with failure 14, the text kept full.
TEST_F(HandleServiceTest, ATextGrowsToItsCapacityAndNoFurther) {
    StartUp();
    Text text{};
    text.Assign(std::string(TextCapacity - 5, 'A'));
    // Five characters fill the text exactly, and that is still allowed.
    text.Append("BCDEF");
    EXPECT_EQ(text.View(), std::string(TextCapacity - 5, 'A') + "BCDEF");
    text.Assign(std::string(TextCapacity - 2, 'A'));
    // Two places are left for three characters: X and Y go in, Z does not, and the run ends.
    EXPECT_EQ(ExitCodeOf([&] { text.Append("XYZ"); }), ExitFatalError);
    EXPECT_EQ(text.View(), std::string(TextCapacity - 2, 'A') + "XY");
    EXPECT_NE(FileBytes("C:\\PANELSET.ERR").value_or("").find(" ++ TRACEBACK: 14\r\n"), std::string::npos);
}

// Directory starts as 67 blanks because the services write into the length a text already has; the
// blanks also show which places were left alone. ECode starts at -1 so that a value never set
// cannot pass for success.
class LocationServiceTest : public CoreTest {
protected:
    Text Directory{};
    int16_t ECode = -1;
    uint16_t Drive = 0;
    void SetUp() override {
        CoreTest::SetUp();
        Directory.Assign(std::string(67, ' '));
    }
    // Returns what was written up to the NUL. If there is none, find gives npos and the whole text
    // comes back, so an untouched Directory shows as 67 blanks.
    std::string Search(std::string name) {
        ECode = ECodeOf(SearchDosPath(name + '\0', 0, Directory));
        std::string_view written = Directory.View();
        return std::string(written.substr(0, written.find('\0')));
    }
};

// The directory comes without drive letter or leading backslash, so the root is a lone NUL. Drives
// count from A as 1, which makes C 3 and D 4.
TEST_F(LocationServiceTest, GetCurrentDirWritesTheDirectoryAndANulAndLeavesTheRest) {
    struct Case {
        const char* Current;
        std::string Written;
        uint16_t Drive;
    };
    // The strings are built with a length, since the NUL at the end is part of what must be
    // written and a plain literal would lose it.
    const Case cases[] = {{"C:\\", std::string("\0", 1), 3},
                          {"C:\\WC\\BBS", std::string("WC\\BBS\0", 7), 3},
                          {"D:\\HOST", std::string("HOST\0", 5), 4}};
    for (const Case& c : cases) {
        AddDrive('D');
        SetCurrentDirectory(c.Current);
        Directory.Assign(std::string(67, ' '));
        CurrentDirOutcome outcome = GetCurrentDir(0, Directory);
        EXPECT_EQ(ECodeOf(outcome.Failure), 0);
        EXPECT_EQ(outcome.DefaultDrive, c.Drive);
        // WC\BBS and its NUL take 7 places, so 60 of the 67 blanks must still be there.
        EXPECT_EQ(std::string(Directory.View()), c.Written + std::string(67 - c.Written.size(), ' ')) << c.Current;
    }
}

TEST_F(LocationServiceTest, GetCurrentDirWithAnEmptyTextAsksNothingButGivesTheDrive) {
    faulty::InstallOver(FakeOps());
    Directory.Clear();
    CurrentDirOutcome outcome = GetCurrentDir(0, Directory);
    EXPECT_EQ(ECodeOf(outcome.Failure), 0);
    EXPECT_EQ(outcome.DefaultDrive, 3);
    // An empty text has no room for even the NUL, so the directory call is left out, while the
    // drive is still found.
    EXPECT_EQ(faulty::Calls(faulty::Op::CurrentDirectory), 0u);
    EXPECT_EQ(Directory.Length, 0);
}

TEST_F(LocationServiceTest, GetCurrentDirGivesTheDriveAlsoWhenDosRefuses) {
    faulty::InstallOver(FakeOps());
    // The first call is refused by DOS and gives 256 plus the code. The second succeeds for DOS,
    // but the trap sees a device error, so the bare device number is the ECode. The drive is right
    // in both.
    faulty::FailCall(faulty::Op::CurrentDirectory, 1, faulty::DosError(DosInvalidDrive));
    faulty::FailCall(faulty::Op::CurrentDirectory, 2, faulty::DeviceErrorAfterSuccess(DeviceGeneralFailure));
    CurrentDirOutcome refused = GetCurrentDir(0, Directory);
    EXPECT_EQ(ECodeOf(refused.Failure), 256 + DosInvalidDrive);
    EXPECT_EQ(refused.DefaultDrive, 3);
    EXPECT_EQ(std::string(Directory.View()), std::string(67, ' '));
    CurrentDirOutcome failed = GetCurrentDir(0, Directory);
    EXPECT_EQ(ECodeOf(failed.Failure), DeviceGeneralFailure);
    EXPECT_EQ(failed.DefaultDrive, 3);
    EXPECT_FALSE(DeviceTrapInstalled());
}

// Hidden, system and read-only files count, and so do directories. For *.* that is four files, SUB
// and the two dot entries, 7 in all. A missing path or an empty name gives 0, not a failure.
TEST_F(LocationServiceTest, ProbeFileCountsEveryEntryButVolumeLabels) {
    PutFile("C:\\WC\\A.DAT", "");
    PutFile("C:\\WC\\B.DAT", "", AttrHidden);
    PutFile("C:\\WC\\C.DAT", "", AttrSystem | AttrReadOnly);
    PutFile("C:\\WC\\RESP.TXT", "");
    MakeDirectory("C:\\WC\\SUB");
    struct Case {
        const char* Name;
        uint16_t Count;
    };
    const Case cases[] = {
        {"C:\\WC\\NOSUCH.DAT", 0}, {"C:\\WC\\*.DAT", 3}, {"C:\\WC\\B.DAT", 1},    {"C:\\WC\\C.DAT", 1},
        {"C:\\WC\\SUB", 1},        {"C:\\WC\\?.DAT", 3}, {"C:\\NOWHERE\\*.*", 0}, {"", 0},
        {"C:\\WC\\*.*", 7},  // with "." and ".."
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProbeFile(std::string(c.Name) + '\0'), c.Count) << c.Name;
    }
}

// The result is the PATH entry just as it is spelled, with its case and any closing backslash, and
// it is empty for a find in the current directory. An empty entry between two others ends the
// search, so the C:\WC behind it is never tried.
TEST_F(LocationServiceTest, SearchDosPathTriesTheCurrentDirectoryThenEachPathEntry) {
    struct Case {
        const char* Name;
        const char* Path;  // nullptr: no PATH variable
        const char* FileAt;
        int16_t ECode;
        // What Directory must hold up to the NUL; nullptr means the search fails and must leave
        // the text alone.
        const char* Written;
    };
    const Case cases[] = {
        {"in the current directory", "C:\\DOS", "C:\\HOME\\MAKEWILD.DAT", 0, ""},
        {"second entry", "C:\\DOS;C:\\WC", "C:\\WC\\MAKEWILD.DAT", 0, "C:\\WC"},
        {"entry with its own backslash", "C:\\DOS;C:\\WC\\", "C:\\WC\\MAKEWILD.DAT", 0, "C:\\WC\\"},
        {"empty entry stops the search", "C:\\DOS;;C:\\WC", "C:\\WC\\MAKEWILD.DAT", 258, nullptr},
        {"trailing separator", "C:\\DOS;C:\\WC;", "C:\\WC\\MAKEWILD.DAT", 0, "C:\\WC"},
        {"lower case kept", "C:\\DOS;c:\\wc", "C:\\WC\\MAKEWILD.DAT", 0, "c:\\wc"},
        {"not anywhere", "C:\\DOS;C:\\WC", "C:\\ELSE\\MAKEWILD.DAT", 258, nullptr},
        {"no PATH at all", nullptr, "C:\\WC\\MAKEWILD.DAT", 258, nullptr},
        {"drive without a disk is skipped", "A:\\;C:\\WC", "C:\\WC\\MAKEWILD.DAT", 0, "C:\\WC"},
        {"root entry", "C:\\", "C:\\MAKEWILD.DAT", 0, "C:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh set-up for each case removes the file of the case before, which could otherwise
        // be found in its place.
        SetUp();
        SetDriveNotReady('A', true);
        SetCurrentDirectory("C:\\HOME");
        PutFile(c.FileAt, "4");
        if (c.Path) SetEnvironment({"COMSPEC=C:\\COMMAND.COM", std::string("PATH=") + c.Path});
        std::string written = Search("MAKEWILD.DAT");
        EXPECT_EQ(ECode, c.ECode);
        if (c.Written) {
            EXPECT_EQ(written, c.Written);
        } else {
            EXPECT_EQ(std::string(Directory.View()), std::string(67, ' '));  // untouched
        }
        EXPECT_EQ(Directory.Length, 67);
        // The drive that is not ready is probed under the trap, so it costs one failed entry and
        // raises no prompt.
        EXPECT_EQ(UntrappedCriticalErrors(), 0);
    }
}

// The name must begin its entry and match whole: neither the tail of XPATH nor a PATH= inside
// another variable's value counts. An XPATH that comes first must not hide the real PATH after it.
TEST_F(LocationServiceTest, OnlyAVariableNamedExactlyPathIsSearched) {
    PutFile("C:\\WC\\MAKEWILD.DAT", "4");
    SetCurrentDirectory("C:\\HOME");
    struct Case {
        std::initializer_list<std::string_view> Environment;
        int16_t ECode;
    };
    const Case cases[] = {
        {{"XPATH=C:\\WC"}, 258},
        {{"X=PATH=C:\\WC"}, 258},
        {{"XPATH=C:\\DOS", "PATH=C:\\WC"}, 0},
        {{"path=C:\\WC"}, 258},  // COMMAND.COM keeps variable names in upper case
    };
    for (const Case& c : cases) {
        SetEnvironment(c.Environment);
        Directory.Assign(std::string(67, ' '));
        Search("MAKEWILD.DAT");
        EXPECT_EQ(ECode, c.ECode) << *c.Environment.begin();
    }
}

// A view with nothing in it and one with only the NUL both give 258, the ordinary file not found.
TEST_F(LocationServiceTest, AnEmptyNameIsNotFound) {
    PutFile("C:\\MAKEWILD.DAT", "4");
    EXPECT_EQ(ECodeOf(SearchDosPath(std::string_view(), 0, Directory)), 258);
    EXPECT_EQ(ECodeOf(SearchDosPath(std::string_view("\0", 1), 0, Directory)), 258);
}

TEST_F(LocationServiceTest, EntriesTooLongForTheWorkAreaOrTheCallersTextAreSkipped) {
    // Grows in steps of 9 from 11 to 92 characters, before the backslash and file name are added.
    std::string deep = "C:\\" + std::string(8, 'D');
    while (deep.size() < 90) deep += "\\" + std::string(8, 'D');
    // Fourteen steps of 4 take 11 to exactly 67. With its NUL the entry would need 68 places, one
    // more than Directory has.
    std::string sixtySeven = "C:\\" + std::string(8, 'E');
    while (sixtySeven.size() < 67) sixtySeven += "\\" + std::string(3, 'E');
    sixtySeven.resize(67);
    PutFile(deep + "\\MAKEWILD.DAT", "deep");
    PutFile(sixtySeven + "\\MAKEWILD.DAT", "long");
    PutFile("C:\\WC\\MAKEWILD.DAT", "4");
    SetCurrentDirectory("C:\\HOME");
    SetEnvironment({("PATH=" + deep + ";" + sixtySeven + ";C:\\WC").c_str()});
    // The file exists in all three directories, so getting the last one proves that the two long
    // entries were passed over, neither cut short nor allowed to end the search.
    EXPECT_EQ(Search("MAKEWILD.DAT"), "C:\\WC");
    EXPECT_EQ(ECode, 0);
    EXPECT_EQ(Directory.Length, 67);
}

}  // namespace
}  // namespace panelset
