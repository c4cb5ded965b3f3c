// The stress suite's yardstick: the Linux program as an update without the
// critical section would behave, so that the suite can show it catches one.
// Between the unchanged core and the Linux backend, this table
// - takes no record locks (and says it did), and
// - turns each write into NODEINFO.DAT into a write of the whole record,
//   from the program's first reading of that record with the new bytes put
//   in (the reading again under the locks is ignored),
// which is the single pass of old: both records read once, and written
// back whole however long ago they were read.
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/command_tail.h"
#include "platform/posix/screen.h"
#include "platform/posix/table.h"

namespace {

using panelset::PlatformOps;
using panelset::posix::PosixPlatform;

constexpr uint32_t RecordSize = 241;
using Record = std::array<uint8_t, RecordSize>;

struct NodeFile {
    uint16_t Handle = 0;
    bool Open = false;
    uint32_t Position = 0;
    std::map<uint32_t, Record> FirstReadings;  // by record number
};

NodeFile Node;
PlatformOps Table;

bool IsNodeFile(uint16_t handle) { return Node.Open && handle == Node.Handle; }

bool NamesNodeInfo(std::string_view name) {
    constexpr std::string_view wanted = "NODEINFO.DAT";
    if (name.size() < wanted.size()) return false;
    name = name.substr(name.size() - wanted.size());
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < wanted.size(); ++i)
        if (upper(name[i]) != wanted[i]) return false;
    return true;
}

uint16_t OpenFile(const char* nameZ, uint8_t mode, uint16_t* handle) {
    const uint16_t error = PosixPlatform.OpenFile(nameZ, mode, handle);
    if (error == panelset::DosSuccess && NamesNodeInfo(nameZ)) Node = {*handle, true, 0, {}};
    return error;
}

uint16_t CloseFile(uint16_t handle) {
    if (IsNodeFile(handle)) Node.Open = false;
    return PosixPlatform.CloseFile(handle);
}

uint16_t SeekFile(uint16_t handle, uint8_t method, int32_t offset, uint32_t* position) {
    const uint16_t error = PosixPlatform.SeekFile(handle, method, offset, position);
    if (error == panelset::DosSuccess && IsNodeFile(handle)) Node.Position = *position;
    return error;
}

uint16_t ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    const uint16_t error = PosixPlatform.ReadFile(handle, buffer, count, done);
    if (error != panelset::DosSuccess || !IsNodeFile(handle)) return error;
    if (Node.Position % RecordSize == 0 && *done == RecordSize) {
        Record record;
        std::memcpy(record.data(), buffer, RecordSize);
        Node.FirstReadings.emplace(Node.Position / RecordSize, record);  // keeps the first
    }
    Node.Position += *done;
    return error;
}

uint16_t WriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    if (!IsNodeFile(handle)) return PosixPlatform.WriteFile(handle, buffer, count, done);
    const uint32_t number = Node.Position / RecordSize, start = number * RecordSize;
    auto reading = Node.FirstReadings.find(number);
    if (reading == Node.FirstReadings.end() || Node.Position + count > start + RecordSize) {
        const uint16_t error = PosixPlatform.WriteFile(handle, buffer, count, done);
        if (error == panelset::DosSuccess) Node.Position += *done;
        return error;
    }
    Record& record = reading->second;
    std::memcpy(record.data() + (Node.Position - start), buffer, count);
    uint32_t at = 0;
    uint16_t written = 0;
    uint16_t error = PosixPlatform.SeekFile(handle, panelset::SeekFromStart, static_cast<int32_t>(start), &at);
    if (error == panelset::DosSuccess) error = PosixPlatform.WriteFile(handle, record.data(), RecordSize, &written);
    if (error != panelset::DosSuccess) return error;
    const uint32_t after = Node.Position + count;
    error = PosixPlatform.SeekFile(handle, panelset::SeekFromStart, static_cast<int32_t>(after), &at);
    Node.Position = after;
    *done = count;
    return error;
}

uint16_t LockRegion(uint16_t handle, uint32_t offset, uint32_t length, bool lock) {
    if (IsNodeFile(handle)) return panelset::DosSuccess;
    return PosixPlatform.LockRegion(handle, offset, length, lock);
}

}  // namespace

int main(int argc, char** argv) {
    Table = PosixPlatform;
    Table.OpenFile = OpenFile;
    Table.CloseFile = CloseFile;
    Table.SeekFile = SeekFile;
    Table.ReadFile = ReadFile;
    Table.WriteFile = WriteFile;
    Table.LockRegion = LockRegion;
    panelset::posix::SetArguments(argc, argv);
    panelset::posix::UseTerminalScreen();
    panelset::Platform = &Table;
    panelset::RunPanelsetOnHost();
    return 1;  // RunPanelset ends the process; reaching here is a fault
}
