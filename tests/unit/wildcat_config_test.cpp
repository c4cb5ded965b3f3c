// MAKEWILD.DAT: where it is looked for, which name is opened, the two
// layouts, the counted texts and the two limits.
#include "config/wildcat_config.h"
#include "state/failure.h"

#include "driver/main_sequence.h"
#include "platform/faulty/faulty_platform.h"
#include "tools/bbs_fixtures.h"
#include "unit_support.h"

namespace panelset {
namespace {

using namespace fake;
using fixtures::MakewildPlan;

// Builds MAKEWILD.DAT images from a MakewildPlan, puts them on the fake disk, runs the reader and
// checks the configuration, error text, exit code and the way the file was opened. Read turns a
// run that ended into its exit code, so refused files can be tested beside accepted ones. The
// table-driven tests call SetUp again for each case, because files, environment and State would
// otherwise carry over. Drives, directories, environment and faults therefore have to be set after
// that call and before Read.
constexpr const char* LocateText = "Unable to locate MAKEWILD.DAT in the DOS path.";

// Copies by iterator range, so zero bytes inside the image survive. Bytes({}) gives the image of
// an unchanged plan, which the tests expect to read as version 4.
std::string Bytes(const MakewildPlan& file) {
    fixtures::Bytes bytes = fixtures::BuildMakewild(file);
    return std::string(bytes.begin(), bytes.end());
}

class WildcatConfigTest : public CoreTest {
protected:
    // Also called by hand inside the tests, so it has to give a complete fresh start each time,
    // start-up included.
    void SetUp() override {
        CoreTest::SetUp();
        StartUp();
    }
    // -1 when the reader returned, else the exit code of the run it ended.
    int Read() {
        return ExitCodeOf([] { ReadWildcatConfig(); }).value_or(-1);
    }
    // The guard is needed because back() on an empty list is undefined; a run that opened nothing
    // gives an empty name.
    std::string LastOpened() { return OpenedNames().empty() ? "" : OpenedNames().back(); }
};

TEST_F(WildcatConfigTest, TheFileIsLookedForHereThenAlongPathAndOpenedByItsFullName) {
    struct Case {
        const char* Name;
        const char* Current;
        const char* Path;
        const char* FileAt;
        const char* Opened;  // nullptr: the locate message
    };
    const Case cases[] = {
        {"current directory", "C:\\WC", "C:\\DOS", "C:\\WC\\MAKEWILD.DAT", "C:\\WC\\MAKEWILD.DAT"},
        {"root", "C:\\", "C:\\WC", "C:\\MAKEWILD.DAT", "C:\\MAKEWILD.DAT"},
        {"along PATH", "C:\\HOME", "C:\\DOS;c:\\wc", "C:\\WC\\MAKEWILD.DAT", "C:\\WC\\MAKEWILD.DAT"},
        {"PATH entry with backslash", "C:\\HOME", "D:\\BBS\\", "D:\\BBS\\MAKEWILD.DAT", "D:\\BBS\\MAKEWILD.DAT"},
        {"lower-case PATH entry", "C:\\HOME", "d:\\bbs", "D:\\BBS\\MAKEWILD.DAT", "D:\\BBS\\MAKEWILD.DAT"},
        {"PATH root entry", "C:\\HOME", "D:\\", "D:\\MAKEWILD.DAT", "D:\\MAKEWILD.DAT"},
        {"nowhere", "C:\\HOME", "C:\\DOS;C:\\WC", "C:\\ELSE\\MAKEWILD.DAT", nullptr},
        {"no PATH", "C:\\HOME", nullptr, "C:\\WC\\MAKEWILD.DAT", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this the "nowhere" case would find the file that an earlier case left in C:\WC,
        // which is on its PATH.
        SetUp();
        AddDrive('D');
        PutFile(c.FileAt, Bytes({}));
        SetCurrentDirectory(c.Current);
        if (c.Path) SetEnvironment({std::string("PATH=") + c.Path});
        if (c.Opened == nullptr) {
            EXPECT_EQ(Read(), ExitFatalError);
            EXPECT_EQ(State.ErrorText.View(), LocateText);
            EXPECT_EQ(OpenCalls(), 1);  // only the error log's
            continue;
        }
        // Stops the whole test, not just this case, and prints the reader's own message, since the
        // checks below mean nothing after a refusal.
        ASSERT_EQ(Read(), -1) << State.ErrorText.View();
        EXPECT_EQ(LastOpened(), c.Opened);
        EXPECT_EQ(State.Config.Version, 4);
        EXPECT_TRUE(State.ErrorText.Empty());
        EXPECT_EQ(OpenFileCount(), 0);
    }
}

// A PATH entry without a drive, or relative to a directory, must still
// name the directory in which the file was found.
TEST_F(WildcatConfigTest, PathEntriesWithoutDriveOrRootNameTheDirectoryTheyWereFoundIn) {
    struct Case {
        const char* Current;
        const char* Path;
        const char* FileAt;
    };
    // The expected places follow from the current directories set below: ..\WC climbs from C:\HOME
    // to C:\WC, SUB lies under C:\HOME, and D:WC starts from D:\BBS.
    const Case cases[] = {
        {"C:\\HOME", "\\WC", "C:\\WC\\MAKEWILD.DAT"},
        {"C:\\HOME", "..\\WC", "C:\\WC\\MAKEWILD.DAT"},
        {"C:\\HOME", "SUB", "C:\\HOME\\SUB\\MAKEWILD.DAT"},
        {"C:\\HOME", "D:WC", "D:\\BBS\\WC\\MAKEWILD.DAT"},
        {"C:\\HOME", "D:", "D:\\MAKEWILD.DAT"},  // the search appends a backslash: the root of D:
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        SetUp();
        AddDrive('D');
        // Each drive keeps its own current directory, and the last call also selects the drive.
        // Swapping these two lines would leave D: current, and \WC would then mean D:\WC.
        SetCurrentDirectory("D:\\BBS");
        SetCurrentDirectory(c.Current);
        PutFile(c.FileAt, Bytes({}));
        SetEnvironment({std::string("PATH=") + c.Path});
        // The machine holds one MAKEWILD.DAT, so a name that pointed to any other directory would
        // fail here.
        ASSERT_EQ(Read(), -1) << State.ErrorText.View();
        EXPECT_EQ(State.Config.Version, 4);
    }
}

TEST_F(WildcatConfigTest, LayoutsTextsAndLimits) {
    auto v4 = [](auto change) {
        MakewildPlan file;
        change(file);
        return file;
    };
    // Layout shapes the image and VersionText is what the reader goes by, so both change together.
    // The case's own change runs last and can still replace the text, as "V3.1" does.
    auto v3 = [](auto change) {
        MakewildPlan file;
        file.Layout = 3;
        file.VersionText = "3.5";
        change(file);
        return file;
    };
    auto same = [](MakewildPlan&) {};
    // In a row with an Error the last three fields are not compared, because the loop moves on
    // after the error checks.
    struct Case {
        const char* Name;
        MakewildPlan File;
        const char* Error;  // nullptr: accepted
        int16_t Version;
        const char* Heading;
        const char* NodeInfoDir;
    };
    // A leading 4 is enough, while a bare "3" and "14" are refused. A length byte beyond its field
    // empties the text instead of cutting it: 31 for the heading, where 30 still fits, and 66 for
    // the directory. An emptied version is refused, but an emptied heading or directory is
    // accepted.
    const Case cases[] = {
        {"4.10", v4(same), nullptr, 4, "Sample Wildcat! BBS", "C:\\WC\\"},
        {"4", v4([](auto& f) { f.VersionText = "4"; }), nullptr, 4, "Sample Wildcat! BBS", "C:\\WC\\"},
        {"4x", v4([](auto& f) { f.VersionText = "4x"; }), nullptr, 4, "Sample Wildcat! BBS", "C:\\WC\\"},
        {"3.5", v3(same), nullptr, 3, "Sample Wildcat! BBS", ""},
        {"V3.1", v3([](auto& f) { f.VersionText = "V3.1"; }), nullptr, 3, "Sample Wildcat! BBS", ""},
        {"3", v3([](auto& f) { f.VersionText = "3"; }), "Unsupported MAKEWILD version: 3", 0, "", ""},
        {"14", v4([](auto& f) { f.VersionText = "14"; }), "Unsupported MAKEWILD version: 14", 0, "", ""},
        {"version length 6", v4([](auto& f) { f.VersionText = "4.1000"; }), "Unsupported MAKEWILD version: ", 0, "",
         ""},
        {"version length 0", v4([](auto& f) { f.VersionLengthByte = 0; }), "Unsupported MAKEWILD version: ", 0, "", ""},
        {"empty file", v4([](auto& f) { f.Length = 0; }), "Unsupported MAKEWILD version: ", 0, "", ""},
        {"heading length 31", v4([](auto& f) { f.HeadingLengthByte = 31; }), nullptr, 4, "", "C:\\WC\\"},
        {"heading of 30", v4([](auto& f) { f.HeadingText = std::string(30, 'h'); }), nullptr, 4,
         "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhh", "C:\\WC\\"},
        {"heading kept as stored", v4([](auto& f) { f.HeadingText = " Mixed Case \xB0 "; }), nullptr, 4,
         " Mixed Case \xB0 ", "C:\\WC\\"},
        {"directory length 66", v4([](auto& f) { f.NodeInfoDirLengthByte = 66; }), nullptr, 4, "Sample Wildcat! BBS",
         ""},
        {"directory length 0", v4([](auto& f) { f.NodeInfoDirLengthByte = 0; }), nullptr, 4, "Sample Wildcat! BBS", ""},
        {"limits 1 and 32760", v4([](auto& f) {
             // The two ends of the layout 4 range, each tried on a different limit; 0 and 32761 in
             // the rows below end the run.
             f.FileAreaLimit = 1;
             f.ConferenceLimit = 32760;
         }),
         nullptr, 4, "Sample Wildcat! BBS", "C:\\WC\\"},
        {"conference 32761", v4([](auto& f) { f.ConferenceLimit = 32761; }),
         "Unable to determine maximum conference number.", 4, "", ""},
        {"file areas 65535", v4([](auto& f) { f.FileAreaLimit = 65535; }),
         "Unable to determine maximum file areas number.", 4, "", ""},
        {"file areas 0", v4([](auto& f) { f.FileAreaLimit = 0; }), "Unable to determine maximum file areas number.", 4,
         "", ""},
        {"both 0", v4([](auto& f) {
             // With both limits bad the conference message wins, so that limit has to be checked
             // first.
             f.FileAreaLimit = 0;
             f.ConferenceLimit = 0;
         }),
         "Unable to determine maximum conference number.", 4, "", ""},
        {"v3 limit 1000", v3([](auto& f) {
             // Layout 3 has a lower ceiling: 1000 passes and 1001 does not.
             f.FileAreaLimit = 1000;
             f.ConferenceLimit = 1000;
         }),
         nullptr, 3, "Sample Wildcat! BBS", ""},
        {"v3 limit 1001", v3([](auto& f) { f.FileAreaLimit = 1001; }), "Unable to determine maximum file areas number.",
         3, "", ""},
        {"v4 cut before the limits", v4([](auto& f) { f.Length = 1106; }), nullptr, 4, "Sample Wildcat! BBS",
         "C:\\WC\\"},
        {"v4 cut before both limits", v4([](auto& f) { f.Length = 1105; }), nullptr, 4, "Sample Wildcat! BBS",
         "C:\\WC\\"},
        {"v3 cut before the limits", v3([](auto& f) { f.Length = 804; }),
         "Unable to determine maximum conference number.", 3, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        PutFile("C:\\MAKEWILD.DAT", Bytes(c.File));
        int exit = Read();
        if (c.Error) {
            EXPECT_EQ(exit, ExitFatalError);
            EXPECT_EQ(State.ErrorText.View(), c.Error);
            // The run ended inside the reader, yet no file may stay open.
            EXPECT_EQ(OpenFileCount(), 0);
            continue;
        }
        ASSERT_EQ(exit, -1) << State.ErrorText.View();
        EXPECT_EQ(State.Config.Version, c.Version);
        EXPECT_EQ(State.Config.HeadingText.View(), c.Heading);
        EXPECT_EQ(State.Config.NodeInfoDir.View(), c.NodeInfoDir);
        // The version is kept as stored, "4x" and "V3.1" included, not reduced to its number.
        EXPECT_EQ(State.Config.VersionText.View(), c.File.VersionText);
    }
}

TEST_F(WildcatConfigTest, ALimitWithMissingBytesReadsAsBlanks) {
    MakewildPlan file;
    file.Length = 1105;
    PutFile("C:\\MAKEWILD.DAT", Bytes(file));
    ASSERT_EQ(Read(), -1);
    // Two blanks are 32 + 32 * 256 = 8224. That is below 32760, which is why the cut layout 4
    // files above are accepted.
    EXPECT_EQ(State.Config.FileAreaLimit, 8224);
    EXPECT_EQ(State.Config.ConferenceLimit, 8224);
    SetUp();
    file.Length = 1108;  // the conference limit has its low byte only
    PutFile("C:\\MAKEWILD.DAT", Bytes(file));
    ASSERT_EQ(Read(), -1);
    // The low byte 250 comes from the file and the missing high byte reads as a blank: 250 + 32 *
    // 256 = 8442.
    EXPECT_EQ(State.Config.ConferenceLimit, 250 % 256 + 256 * 32);
}

TEST_F(WildcatConfigTest, RefusedFileCallsEndWithTheirECodeAndNoText) {
    struct Case {
        faulty::Op Op;
        uint16_t DosError;
        int16_t ECode;
    };
    // The code is 256 plus the DOS error: sharing violation 32 gives 288, access denied 5 gives
    // 261, invalid handle 6 gives 262.
    const Case cases[] = {
        {faulty::Op::Open, DosSharingViolation, 288},
        {faulty::Op::Read, DosAccessDenied, 261},
        {faulty::Op::Close, DosInvalidHandle, 262},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ECode);
        SetUp();
        PutFile("C:\\MAKEWILD.DAT", Bytes({}));
        // Goes over the fake after SetUp has rebuilt it, and before FailCall arms the fault. The
        // fault names MAKEWILD.DAT so that it does not fall on the error log.
        faulty::InstallOver(FakeOps());
        faulty::FailCall(c.Op, 1, faulty::DosError(c.DosError), "MAKEWILD.DAT");
        EXPECT_EQ(Read(), ExitFatalError);
        EXPECT_TRUE(State.ErrorText.Empty());
        EXPECT_EQ(ECodeOf(State.CallFailure), c.ECode);
        EXPECT_EQ(OpenFileCount(), 0);  // a read failure leaves it open; the end closes it
    }
}

TEST_F(WildcatConfigTest, TheFileIsOpenedReadOnlyAndSharedUnderDosThree) {
    struct Case {
        uint8_t Major;
        uint16_t Mode;
    };
    // Mode 64 is read access with the deny-none sharing bits. DOS 2 has no sharing modes, so plain
    // read access, 0, is expected there.
    for (const Case& c : {Case{5, 64}, Case{2, 0}}) {
        SetUp();
        SetDosVersion(c.Major, 0);
        // SetUp already ran the start-up under the machine's default version, so it is repeated
        // for the new version to take effect.
        StartUp();
        PutFile("C:\\MAKEWILD.DAT", Bytes({}));
        ASSERT_EQ(Read(), -1);
        ASSERT_FALSE(OpenModes().empty());
        EXPECT_EQ(OpenModes().back(), c.Mode);
    }
}

}  // namespace
}  // namespace panelset
