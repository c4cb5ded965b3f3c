// The fake machine stands in for DOS in every other test here, so its own
// answers must be the ones DOS gives.
#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"

namespace panelset {
namespace {

using namespace fake;

// Each test starts on a reset machine whose C:\WC holds an ordinary, a read-only and a hidden file
// plus the directory BBS. It is also the current directory, so bare names in the tests resolve
// there. The tests call the fake through the Platform table, as the program itself does, and use
// the fake's own setters only to arrange conditions such as a full disk or a missing SHARE.
class FakeMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFake();
        // 482 bytes are two blocks of 241. The seek, find and lock tests all compute with this
        // size, so changing it breaks their numbers.
        PutFile("C:\\WC\\NODEINFO.DAT", std::string(482, 'x'));
        PutFile("C:\\WC\\LOCKED.DAT", "r", AttrReadOnly);
        PutFile("C:\\WC\\SECRET.DAT", "h", AttrHidden);
        MakeDirectory("C:\\WC\\BBS");
        SetCurrentDirectory("C:\\WC");
    }
    // Returns only the DOS result and drops the handle, so a file opened this way stays open for
    // the rest of the test. Tests that need the handle call OpenFile themselves.
    uint16_t Open(const char* name, uint8_t mode) {
        uint16_t handle = 0;
        return Platform->OpenFile(name, mode, &handle);
    }
};

TEST_F(FakeMachineTest, OpenAnswersAsDosDoes) {
    struct Case {
        const char* Name;
        uint8_t Mode;
        uint16_t Result;
    };
    // The low bits of a mode are the access: 0 reads, 1 writes, 2 does both, and 3 is no valid
    // access. Adding 64 asks for sharing that denies nothing to others, so 66 is shared reading
    // and writing. The read-only file therefore opens with 64 but not with 65 or 66.
    const Case cases[] = {
        {"NODEINFO.DAT", 66, DosSuccess},
        {"c:/wc/nodeinfo.dat", 64, DosSuccess},
        {"..\\WC\\.\\NODEINFO.DAT", 2, DosSuccess},
        {"C:NODEINFO.DAT", 0, DosSuccess},
        {"NOSUCH.DAT", 64, DosFileNotFound},
        {"C:\\NOWHERE\\NODEINFO.DAT", 64, DosPathNotFound},
        {"Q:\\NODEINFO.DAT", 64, DosPathNotFound},
        {"BBS", 64, DosAccessDenied},
        {"LOCKED.DAT", 64, DosSuccess},
        {"LOCKED.DAT", 66, DosAccessDenied},
        {"LOCKED.DAT", 65, DosAccessDenied},
        {"*.DAT", 64, DosFileNotFound},
        {"NODEINFO.DAT", 3, DosInvalidAccessCode},
    };
    // The mode is cast to int because a uint8_t would be streamed as a character.
    for (const Case& c : cases) EXPECT_EQ(Open(c.Name, c.Mode), c.Result) << c.Name << " mode " << int(c.Mode);
}

TEST_F(FakeMachineTest, HandlesStartAtFiveAndRunOut) {
    SetMaxOpenFiles(2);
    uint16_t first = 0, second = 0, third = 0;
    EXPECT_EQ(Platform->OpenFile("NODEINFO.DAT", 64, &first), DosSuccess);
    EXPECT_EQ(Platform->OpenFile("NODEINFO.DAT", 64, &second), DosSuccess);
    EXPECT_EQ(Platform->OpenFile("NODEINFO.DAT", 64, &third), DosTooManyOpenFiles);
    // DOS gives handles 0 to 4 to the standard devices, so a program's first own file gets 5. The
    // limit of 2 set above counts only files opened here.
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 6);
    EXPECT_EQ(Platform->CloseFile(first), DosSuccess);
    // A closed handle is dead at once: closing it again is an error, not a harmless repeat.
    EXPECT_EQ(Platform->CloseFile(first), DosInvalidHandle);
}

TEST_F(FakeMachineTest, ReadsStopAtTheEndAndWritesRespectAccess) {
    uint16_t handle = 0, done = 99;
    uint32_t position = 0;
    char buffer[241];
    ASSERT_EQ(Platform->OpenFile("NODEINFO.DAT", 64, &handle), DosSuccess);
    // Starting at 382 leaves 482 - 382 = 100 bytes, fewer than the 241 asked for. The read still
    // succeeds, and only the count tells that it was short.
    ASSERT_EQ(Platform->SeekFile(handle, SeekFromStart, 382, &position), DosSuccess);
    EXPECT_EQ(Platform->ReadFile(handle, buffer, 241, &done), DosSuccess);
    EXPECT_EQ(done, 100);
    // At the end of the file a read is a success with a count of 0, so a reader must look at the
    // count to notice the end.
    EXPECT_EQ(Platform->ReadFile(handle, buffer, 241, &done), DosSuccess);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Platform->WriteFile(handle, buffer, 1, &done), DosAccessDenied);
    // Seeking 0 bytes from the end reports the file's size, which also shows that the refused
    // write added nothing.
    ASSERT_EQ(Platform->SeekFile(handle, SeekFromEnd, 0, &position), DosSuccess);
    EXPECT_EQ(position, 482u);
}

TEST_F(FakeMachineTest, WritesExtendAndAFullDiskShortensThem) {
    uint16_t handle = 0, done = 0;
    ASSERT_EQ(Platform->CreateFile("PANELSET.ERR", &handle), DosSuccess);
    // With room for 3 of the 6 bytes, the write below answers success and a count of 3. Callers
    // have to compare the count with what they asked for, since the result code alone hides a full
    // disk.
    SetDriveFreeBytes('C', 3);
    EXPECT_EQ(Platform->WriteFile(handle, "abcdef", 6, &done), DosSuccess);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(FileBytes("PANELSET.ERR"), "abc");
}

TEST_F(FakeMachineTest, FindCountsOrdinaryFilesAndOnlyTheAskedSpecialOnes) {
    // FindFirst and FindNext leave each match in this area, so it must stay alive as long as the
    // search is used.
    FindArea area{};
    Platform->SetTransferArea(&area);
    // Counts matches until the first failing answer. A missing directory and a pattern without
    // matches both give 0 here, which is why the result code for C:\NOWHERE is checked separately
    // below.
    auto count = [&](const char* pattern, uint16_t mask) {
        int found = 0;
        for (uint16_t r = Platform->FindFirst(pattern, mask); r == DosSuccess; r = Platform->FindNext()) ++found;
        return found;
    };
    EXPECT_EQ(count("*.DAT", 0), 2);    // NODEINFO and the read-only one
    // 247 is 255 - 8: every attribute bit except the one for volume labels.
    EXPECT_EQ(count("*.DAT", 247), 3);  // and the hidden one
    EXPECT_EQ(count("*.*", 247), 6);    // and ".", ".." and BBS
    EXPECT_EQ(count("NODEINF?.DA?", 0), 1);
    EXPECT_EQ(count("C:\\NOWHERE\\*.*", 247), 0);
    EXPECT_EQ(Platform->FindFirst("C:\\NOWHERE\\*.*", 247), DosPathNotFound);
    ASSERT_EQ(Platform->FindFirst("nodeinfo.dat", 0), DosSuccess);
    EXPECT_STREQ(reinterpret_cast<char*>(area.Bytes + FindArea::NameOffset), "NODEINFO.DAT");
    // The size is stored low byte first: 226 + 256 * 1 = 482.
    EXPECT_EQ(area.Bytes[FindArea::SizeOffset] + 256 * area.Bytes[FindArea::SizeOffset + 1], 482);
}

TEST_F(FakeMachineTest, LocksConflictBetweenHandlesUnlessShareIsMissing) {
    uint16_t mine = 0, theirs = 0;
    ASSERT_EQ(Platform->OpenFile("NODEINFO.DAT", 66, &mine), DosSuccess);
    ASSERT_EQ(Platform->OpenFile("NODEINFO.DAT", 66, &theirs), DosSuccess);
    // Locks bytes 241 to 481. The other handle is then refused byte 300, which lies inside, but
    // gets bytes 0 to 240, which only touch the range.
    EXPECT_EQ(Platform->LockRegion(mine, 241, 241, true), DosSuccess);
    EXPECT_EQ(Platform->LockRegion(theirs, 300, 1, true), DosLockViolation);
    EXPECT_EQ(Platform->LockRegion(theirs, 0, 241, true), DosSuccess);
    // An unlock must name exactly the range that was locked. One byte less is refused and leaves
    // the lock in place.
    EXPECT_EQ(Platform->LockRegion(mine, 241, 240, false), DosLockViolation);
    EXPECT_EQ(Platform->LockRegion(mine, 241, 241, false), DosSuccess);
    // A close that still holds a lock is noticed, and the range stays locked.
    int closesHoldingLocks = ClosesHoldingLocks();
    EXPECT_EQ(Platform->CloseFile(theirs), DosSuccess);
    EXPECT_EQ(ClosesHoldingLocks(), closesHoldingLocks + 1);
    EXPECT_EQ(Platform->LockRegion(mine, 0, 241, true), DosLockViolation);
    EXPECT_EQ(Platform->LockRegion(mine, 241, 241, true), DosSuccess);
    EXPECT_EQ(Platform->LockRegion(mine, 241, 241, false), DosSuccess);
    EXPECT_EQ(Platform->CloseFile(mine), DosSuccess);
    // This handle had released its range before closing, so the count does not rise a second time.
    EXPECT_EQ(ClosesHoldingLocks(), closesHoldingLocks + 1);
    ASSERT_EQ(Platform->OpenFile("NODEINFO.DAT", 66, &mine), DosSuccess);
    SetShareLoaded(false);
    EXPECT_EQ(Platform->LockRegion(mine, 241, 241, true), DosInvalidFunction);
}

TEST_F(FakeMachineTest, CriticalErrorsFailTheCallAndAreRecordedOnlyUnderTheTrap) {
    uint16_t handle = 0;
    SetDriveNotReady('A', true);
    Platform->InstallDeviceTrap();
    EXPECT_EQ(Platform->OpenFile("A:\\MAKEWILD.DAT", 64, &handle), DosFailedByTrap);
    EXPECT_EQ(Platform->PendingDeviceError(), DeviceNotReady);
    // The same open fails with the same code after the trap is gone, but now it counts as
    // untrapped. Tests can thus prove that every device call was made under the trap by expecting
    // that count to be 0.
    Platform->RemoveDeviceTrap();
    EXPECT_EQ(UntrappedCriticalErrors(), 0);
    EXPECT_EQ(Platform->OpenFile("A:\\MAKEWILD.DAT", 64, &handle), DosFailedByTrap);
    EXPECT_EQ(UntrappedCriticalErrors(), 1);
}

TEST_F(FakeMachineTest, CurrentDirectoryHasNoDriveAndNoLeadingBackslash) {
    char directory[64];
    SetCurrentDirectory("C:\\WC\\BBS");
    // Here drive 0 means the current one and 3 means C, while GetCurrentDrive counts from A as 0
    // and so answers 2 for C.
    EXPECT_EQ(Platform->GetCurrentDirectory(0, directory), DosSuccess);
    EXPECT_STREQ(directory, "WC\\BBS");
    EXPECT_EQ(Platform->GetCurrentDrive(), 2);
    SetCurrentDirectory("C:\\");
    EXPECT_EQ(Platform->GetCurrentDirectory(3, directory), DosSuccess);
    EXPECT_STREQ(directory, "");
    EXPECT_EQ(Platform->GetCurrentDirectory(4, directory), DosInvalidDrive);
}

TEST_F(FakeMachineTest, CommandTailEndsAtCarriageReturnAndReportsItsFullLength) {
    SetCommandTail(std::string(" /N=1 /Q\r junk"));
    uint8_t buffer[4];
    // The 8 characters before the carriage return are counted although the buffer takes 4. The
    // result may exceed the buffer, so a caller must cap it before using it as a length.
    EXPECT_EQ(Platform->GetCommandTail(buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), " /N=");
}

}  // namespace
}  // namespace panelset
