// The fault injector is what the retry and device-error tests stand on: it
// must fail exactly the calls it was told to, and pass everything else on.
#include "platform/faulty/faulty_platform.h"

#include "unit_support.h"

namespace panelset {
namespace {

using namespace fake;

// Lays the fault injector over the fake machine, so a call that is not chosen to fail reaches the
// fake's real files. The layer goes in after the base setup has prepared the machine.
class FaultyLayerTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        PutFile("C:\\WC\\NODEINFO.DAT", std::string(482, 'n'));
        PutFile("C:\\WC\\MAKEWILD.DAT", std::string(1280, 'm'));
        faulty::InstallOver(FakeOps());
    }
    uint16_t Open(const char* name, uint16_t* handle) { return Platform->OpenFile(name, 66, handle); }
};

TEST_F(FaultyLayerTest, FailsTheChosenCallsOfTheChosenFileOnly) {
    // The fault begins at the second matching call and lasts for three, so calls 2 to 4 fail. The
    // file is given without its directory and in another case, and still matches.
    faulty::AddFault({faulty::Op::Open, faulty::DosError(DosSharingViolation), 2, 3, "nodeinfo.dat"});
    uint16_t handle = 0;
    uint16_t results[6];
    for (uint16_t& result : results) {
        result = Open("C:\\WC\\NODEINFO.DAT", &handle);
        if (result == DosSuccess) Platform->CloseFile(handle);
    }
    EXPECT_EQ(Open("C:\\WC\\MAKEWILD.DAT", &handle), DosSuccess);
    const uint16_t expected[] = {0, 32, 32, 32, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(results[i], expected[i]) << "call " << i + 1;
    // The count takes in all opens, failed or not and of either file: 6 + 1 = 7.
    EXPECT_EQ(faulty::Calls(faulty::Op::Open), 7u);
    EXPECT_EQ(faulty::InjectedFailures(faulty::Op::Open), 3u);
}

TEST_F(FaultyLayerTest, DeviceErrorsAndShortTransfers) {
    uint16_t handle = 0, done = 0;
    ASSERT_EQ(Open("C:\\WC\\NODEINFO.DAT", &handle), DosSuccess);
    char buffer[241];
    faulty::FailNextCalls(faulty::Op::Read, 1, faulty::DeviceError(DeviceReadFault));
    Platform->InstallDeviceTrap();
    EXPECT_EQ(Platform->ReadFile(handle, buffer, 241, &done), DosFailedByTrap);
    EXPECT_EQ(Platform->PendingDeviceError(), DeviceReadFault);
    Platform->InstallDeviceTrap();  // a new call starts with nothing recorded
    EXPECT_EQ(Platform->PendingDeviceError(), 0);
    Platform->RemoveDeviceTrap();

    // The injected read failure did not move the file position, so this write starts at offset 0.
    // Ten of its 241 bytes are stored, and the eleventh byte of the file is still the old "n".
    faulty::FailNextCalls(faulty::Op::Write, 1, faulty::ShortTransfer(10));
    EXPECT_EQ(Platform->WriteFile(handle, std::string(241, 'w').data(), 241, &done), DosSuccess);
    EXPECT_EQ(done, 10);
    EXPECT_EQ(FileBytes("C:\\WC\\NODEINFO.DAT")->substr(0, 11), std::string(10, 'w') + "n");
    // Both the device error and its answer happened while the trap was installed.
    EXPECT_EQ(faulty::UntrappedDeviceErrors(), 0u);
}

}  // namespace
}  // namespace panelset
