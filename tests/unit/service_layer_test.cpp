// The DOS service layer over the fake: ECode and RC numbering, the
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

class HandleServiceTest : public CoreTest {
protected:
    uint16_t FileOp = 0, OpenMode = 0, Attributes = 0, Handle = 0;
    int16_t ECode = 0;

    void Open(const std::string& name, uint16_t mode) {
        FileOp = mode & 7;
        OpenMode = mode;
        Handle = 0;
        std::string zname = name + '\0';
        OpenCloseFile(FileOp, zname, OpenMode, Attributes, Handle, ECode);
    }
    void CloseByEmptyName() {
        FileOp = 0;
        OpenCloseFile(FileOp, {}, OpenMode, Attributes, Handle, ECode);
    }
    uint16_t Transfer(uint16_t op, uint32_t offset, uint8_t* buffer, uint16_t count) {
        uint8_t* address = buffer;
        TransferBlock(Handle, op, offset, address, count, ECode);
        return count;
    }
};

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
        EXPECT_EQ(Handle != 0, c.ECode == 0) << c.Name;
        if (Handle) CloseHandle(Handle, State.RC);
    }
    SetMaxOpenFiles(0);
    Open("C:\\WC\\NODEINFO.DAT", 66);
    EXPECT_EQ(ECode, 260);
    EXPECT_EQ(Handle, 0);
}

TEST_F(HandleServiceTest, ClosingLeavesTheHandleNumberAndANotOpenHandleIsRefused) {
    PutFile("C:\\A.DAT", "a");
    Open("C:\\A.DAT", 64);
    uint16_t opened = Handle;
    CloseByEmptyName();
    EXPECT_EQ(ECode, 0);
    EXPECT_EQ(Handle, opened);
    EXPECT_EQ(OpenFileCount(), 0);
    CloseByEmptyName();
    EXPECT_EQ(ECode, 262);
    int16_t rc = -1;
    CloseHandle(Handle, rc);
    EXPECT_EQ(rc, 6);
    EXPECT_EQ(Handle, opened);
}

TEST_F(HandleServiceTest, TransfersAtOffsetZeroHappenWhereTheFileStands) {
    std::string bytes;
    for (int i = 0; i < 60732; ++i) bytes += static_cast<char>(i % 251);
    PutFile("C:\\NODEINFO.DAT", bytes);
    Open("C:\\NODEINFO.DAT", 66);
    uint8_t buffer[241];
    EXPECT_EQ(Transfer(0, 241, buffer, 241), 241);
    EXPECT_EQ(Transfer(0, 0, buffer, 241), 241);  // follows on at 482
    EXPECT_EQ(buffer[0], uint8_t(482 % 251));
    uint32_t size = 0;
    FileSizeAndRewind(Handle, size, ECode);
    EXPECT_EQ(ECode, 0);
    EXPECT_EQ(size, 60732u);
    EXPECT_EQ(Transfer(0, 0, buffer, 241), 241);  // now at the start
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(Transfer(0, 60732 - 100, buffer, 241), 100);
    EXPECT_EQ(ECode, 0);
    EXPECT_EQ(Transfer(0, 0, buffer, 241), 0);
    EXPECT_EQ(ECode, 0);
    std::fill(buffer, buffer + 241, 'w');
    EXPECT_EQ(Transfer(1, 241, buffer, 241), 241);
    EXPECT_EQ(FileBytes("C:\\NODEINFO.DAT")->substr(241, 241), std::string(241, 'w'));
    EXPECT_EQ(FileBytes("C:\\NODEINFO.DAT")->size(), 60732u);
}

TEST_F(HandleServiceTest, AFailedTransferKeepsTheRequestedCountAndAShortWriteIsNoSuccess) {
    PutFile("C:\\NODEINFO.DAT", std::string(482, 'n'));
    Open("C:\\NODEINFO.DAT", 66);
    faulty::InstallOver(FakeOps());
    uint8_t buffer[241] = {};
    faulty::FailCall(faulty::Op::Read, 1, faulty::DosError(DosLockViolation));
    EXPECT_EQ(Transfer(0, 241, buffer, 241), 241);
    EXPECT_EQ(ECode, 256 + 33);
    faulty::FailCall(faulty::Op::Seek, 1, faulty::DosError(DosInvalidHandle));
    Transfer(0, 241, buffer, 241);
    EXPECT_EQ(ECode, 262);
    faulty::FailCall(faulty::Op::Write, 1, faulty::ShortTransfer(100));
    Transfer(1, 241, buffer, 241);
    EXPECT_NE(ECode, 0);  // a disk that took only part of the record has not stored it
}

TEST_F(HandleServiceTest, DeviceErrorsFailTheCallWithoutAPromptAndAreNumberedByTheTrap) {
    PutFile("C:\\A.DAT", "a");
    SetDriveNotReady('A', true);
    Open("A:\\MAKEWILD.DAT", 64);
    EXPECT_NE(ECode, 0);
    EXPECT_EQ(Handle, 0);
    EXPECT_EQ(UntrappedCriticalErrors(), 0);
    EXPECT_FALSE(DeviceTrapInstalled());

    // DOS said yes, but the trap saw a device error: the number is the ECode.
    struct Case {
        uint8_t Device;
        int16_t ECode;
    };
    for (const Case& c : {Case{DeviceGeneralFailure, 12}, Case{DeviceNotReady, 2}, Case{DeviceWriteProtected, 0}}) {
        RaiseDeviceErrorOnNextCall(c.Device, true);
        Open("C:\\A.DAT", 64);
        EXPECT_EQ(ECode, c.ECode) << int(c.Device);
        CloseHandle(Handle, State.RC);
    }
    EXPECT_EQ(UntrappedCriticalErrors(), 0);
}

TEST_F(HandleServiceTest, StartUpTakesTheSharingModeFromTheDosVersion) {
    struct Case {
        uint8_t Major, Minor;
        uint16_t ShareMode;
    };
    for (const Case& c : {Case{3, 30, 64}, Case{2, 11, 0}, Case{5, 0, 64}, Case{7, 10, 64}}) {
        SetDosVersion(c.Major, c.Minor);
        StartUp();
        EXPECT_EQ(State.DosMajor, c.Major);
        EXPECT_EQ(State.DosMinor, c.Minor);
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
    EXPECT_EQ(ExitCodeOf([&] { MakeZName(longer, name); }), ExitFatalError);
    EXPECT_NE(FileBytes("C:\\PANELSET.ERR").value_or("").find(" ++ TRACEBACK: 14\r\n"), std::string::npos);
}

class LocationServiceTest : public CoreTest {
protected:
    Text Directory{};
    int16_t ECode = -1;
    uint16_t Drive = 0;
    void SetUp() override {
        CoreTest::SetUp();
        Directory.Assign(std::string(67, ' '));
    }
    std::string Search(std::string name) {
        uint16_t attributes = 0;
        SearchDosPath(name + '\0', attributes, Directory, ECode);
        std::string_view written = Directory.View();
        return std::string(written.substr(0, written.find('\0')));
    }
};

TEST_F(LocationServiceTest, GetCurrentDirWritesTheDirectoryAndANulAndLeavesTheRest) {
    struct Case {
        const char* Current;
        std::string Written;
        uint16_t Drive;
    };
    const Case cases[] = {{"C:\\", std::string("\0", 1), 3},
                          {"C:\\WC\\BBS", std::string("WC\\BBS\0", 7), 3},
                          {"D:\\HOST", std::string("HOST\0", 5), 4}};
    for (const Case& c : cases) {
        AddDrive('D');
        SetCurrentDirectory(c.Current);
        Directory.Assign(std::string(67, ' '));
        Drive = 0;
        GetCurrentDir(1, Drive, Directory, ECode);
        EXPECT_EQ(ECode, 0);
        EXPECT_EQ(Drive, c.Drive);
        EXPECT_EQ(std::string(Directory.View()), c.Written + std::string(67 - c.Written.size(), ' ')) << c.Current;
    }
}

TEST_F(LocationServiceTest, GetCurrentDirWithAnEmptyTextAsksNothingButGivesTheDrive) {
    faulty::InstallOver(FakeOps());
    Directory.Clear();
    GetCurrentDir(1, Drive, Directory, ECode);
    EXPECT_EQ(ECode, 0);
    EXPECT_EQ(Drive, 3);
    EXPECT_EQ(faulty::Calls(faulty::Op::CurrentDirectory), 0u);
    EXPECT_EQ(Directory.Length, 0);
}

TEST_F(LocationServiceTest, GetCurrentDirGivesTheDriveAlsoWhenDosRefuses) {
    faulty::InstallOver(FakeOps());
    faulty::FailCall(faulty::Op::CurrentDirectory, 1, faulty::DosError(DosInvalidDrive));
    faulty::FailCall(faulty::Op::CurrentDirectory, 2, faulty::DeviceErrorAfterSuccess(DeviceGeneralFailure));
    GetCurrentDir(1, Drive, Directory, ECode);
    EXPECT_EQ(ECode, 256 + DosInvalidDrive);
    EXPECT_EQ(Drive, 3);
    EXPECT_EQ(std::string(Directory.View()), std::string(67, ' '));
    Drive = 0;
    GetCurrentDir(1, Drive, Directory, ECode);
    EXPECT_EQ(ECode, DeviceGeneralFailure);
    EXPECT_EQ(Drive, 3);
    EXPECT_FALSE(DeviceTrapInstalled());
}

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
        uint16_t count = 99;
        ProbeFile(std::string(c.Name) + '\0', count);
        EXPECT_EQ(count, c.Count) << c.Name;
    }
}

TEST_F(LocationServiceTest, SearchDosPathTriesTheCurrentDirectoryThenEachPathEntry) {
    struct Case {
        const char* Name;
        const char* Path;  // nullptr: no PATH variable
        const char* FileAt;
        int16_t ECode;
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
        EXPECT_EQ(UntrappedCriticalErrors(), 0);
    }
}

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

TEST_F(LocationServiceTest, AnEmptyNameIsNotFound) {
    PutFile("C:\\MAKEWILD.DAT", "4");
    uint16_t attributes = 0;
    SearchDosPath(std::string_view(), attributes, Directory, ECode);
    EXPECT_EQ(ECode, 258);
    SearchDosPath(std::string_view("\0", 1), attributes, Directory, ECode);
    EXPECT_EQ(ECode, 258);
}

TEST_F(LocationServiceTest, EntriesTooLongForTheWorkAreaOrTheCallersTextAreSkipped) {
    std::string deep = "C:\\" + std::string(8, 'D');
    while (deep.size() < 90) deep += "\\" + std::string(8, 'D');
    std::string sixtySeven = "C:\\" + std::string(8, 'E');
    while (sixtySeven.size() < 67) sixtySeven += "\\" + std::string(3, 'E');
    sixtySeven.resize(67);
    PutFile(deep + "\\MAKEWILD.DAT", "deep");
    PutFile(sixtySeven + "\\MAKEWILD.DAT", "long");
    PutFile("C:\\WC\\MAKEWILD.DAT", "4");
    SetCurrentDirectory("C:\\HOME");
    SetEnvironment({("PATH=" + deep + ";" + sixtySeven + ";C:\\WC").c_str()});
    EXPECT_EQ(Search("MAKEWILD.DAT"), "C:\\WC");
    EXPECT_EQ(ECode, 0);
    EXPECT_EQ(Directory.Length, 67);
}

}  // namespace
}  // namespace panelset
