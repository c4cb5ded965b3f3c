// Forwarding wrappers that consult the fault list before each DOS file call.
#include "platform/faulty/faulty_platform.h"

#include <algorithm>
#include <map>
#include <vector>

namespace panelset::faulty {
namespace {

// Each fault keeps its own count of matching calls, so its window starts from the moment it was
// added and not from the start of the run.
struct ArmedFault {
    Fault Wanted;
    uint32_t Matches = 0;
};

struct Action {
    Op Operation;
    uint32_t Call;
    std::string File;
    std::function<void()> Run;
    uint32_t Matches = 0;
};

// All the state of the layer. The core calls through Table, whose wrappers pass calls on to Inner;
// Inner is not owned and must outlive its use here.
struct Layer {
    const PlatformOps* Inner = nullptr;
    PlatformOps Table{};
    std::vector<ArmedFault> Faults;
    std::vector<Action> Actions;
    uint32_t CallCounts[static_cast<int>(Op::Count)] = {};
    uint32_t FailureCounts[static_cast<int>(Op::Count)] = {};
    // Calls on a handle carry no name, so the name is kept from a successful open or create until
    // a successful close.
    std::map<uint16_t, std::string> HandleNames;
    // FindNext gets no pattern, so it is matched against that of the latest FindFirst.
    std::string LastPattern;
    bool TrapInstalled = false;
    uint8_t PendingDeviceError = 0;
    uint32_t UntrappedDeviceErrors = 0;
    uint32_t RefusedUnlocks = 0;
};

Layer& L() {
    // One object lives for the whole program, so the address of its Table stays valid when
    // InstallOver resets the contents.
    static Layer layer;
    return layer;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Compares the end of the name without regard to ASCII case: "a.dat" matches "C:\A.DAT" and also
// "C:\DATA.DAT". A filter that must hit one file needs the backslash in it.
bool NameMatches(const std::string& filter, const std::string& name) {
    if (filter.empty()) return true;
    std::string wanted = Upper(filter), have = Upper(name);
    return have.size() >= wanted.size() && have.compare(have.size() - wanted.size(), wanted.size(), wanted) == 0;
}

std::string HandleName(uint16_t handle) {
    auto found = L().HandleNames.find(handle);
    // An unknown handle gives an empty name, which only a fault or action with an empty filter
    // matches.
    return found == L().HandleNames.end() ? std::string() : found->second;
}

// The fault that this call meets, if any.  Every matching fault counts the
// call, whether or not an earlier one already claimed it.
const Outcome* Consult(Op op, const std::string& name) {
    ++L().CallCounts[static_cast<int>(op)];
    // Actions run before the faults are examined, so a fault added by an action already counts
    // this call. An action must not add or clear actions, since this loop is walking their list.
    for (Action& action : L().Actions)
        if (action.Operation == op && NameMatches(action.File, name) && ++action.Matches == action.Call) action.Run();
    const Outcome* chosen = nullptr;
    // The loop runs to the end even after a fault is chosen, to keep the later counts right; the
    // fault added first wins. The pointer returned leads into Faults and holds only until that
    // list changes.
    for (ArmedFault& armed : L().Faults) {
        if (armed.Wanted.Operation != op || !NameMatches(armed.Wanted.File, name)) continue;
        uint32_t call = ++armed.Matches;
        // With FirstCall 3 and Times 2, matches 3 and 4 are in the window and match 5 is past it.
        bool inWindow = call >= armed.Wanted.FirstCall &&
                        (armed.Wanted.Times == 0 || call < armed.Wanted.FirstCall + armed.Wanted.Times);
        if (inWindow && chosen == nullptr) chosen = &armed.Wanted.Result;
    }
    // Counts every kind of fault met, including those that let the call go through.
    if (chosen) ++L().FailureCounts[static_cast<int>(op)];
    return chosen;
}

void RecordDeviceError(uint8_t number) {
    // A later number replaces one that has not been read yet.
    if (L().TrapInstalled) L().PendingDeviceError = number;
    else ++L().UntrappedDeviceErrors;
}

// Applies a fault that stops the call before it is made.  Returns true when
// the call must return `*result` without reaching the inner table.
bool Refuse(const Outcome* outcome, uint16_t* result) {
    if (outcome == nullptr) return false;
    switch (outcome->Kind) {
    case FaultKind::DosError: *result = outcome->Value; return true;
    case FaultKind::DeviceError:
        RecordDeviceError(static_cast<uint8_t>(outcome->Value));
        *result = DosFailedByTrap;
        return true;
    // The other two kinds need the call to be made; AfterCall and TransferLimit deal with them.
    // `*result` is left unset here.
    default: return false;
    }
}

// Records the number once the inner call is done and hands its result on unchanged, whatever it
// was.
uint16_t AfterCall(const Outcome* outcome, uint16_t result) {
    if (outcome && outcome->Kind == FaultKind::DeviceErrorAfterSuccess)
        RecordDeviceError(static_cast<uint8_t>(outcome->Value));
    return result;
}

// The value is an upper bound: 100 cuts a count of 512 to 100, but leaves a count of 60 alone.
// Calls that don't use this helper ignore a ShortTransfer.
uint16_t TransferLimit(const Outcome* outcome, uint16_t count) {
    if (outcome && outcome->Kind == FaultKind::ShortTransfer) return std::min(count, outcome->Value);
    return count;
}

uint16_t OpenFile(const char* nameZ, uint8_t mode, uint16_t* handle) {
    const Outcome* fault = Consult(Op::Open, nameZ);
    uint16_t result;
    if (Refuse(fault, &result)) return result;
    result = L().Inner->OpenFile(nameZ, mode, handle);
    // The handle is only meaningful after success. A number used again simply takes the new name.
    if (result == DosSuccess) L().HandleNames[*handle] = nameZ;
    return AfterCall(fault, result);
}

uint16_t CreateFile(const char* nameZ, uint16_t* handle) {
    const Outcome* fault = Consult(Op::Create, nameZ);
    uint16_t result;
    if (Refuse(fault, &result)) return result;
    result = L().Inner->CreateFile(nameZ, handle);
    if (result == DosSuccess) L().HandleNames[*handle] = nameZ;
    return AfterCall(fault, result);
}

// Counted under Op::Create together with CreateFile and OpenForAppending, so the nth Create call
// may be any of the three.
uint16_t CreateNewFile(const char* nameZ, uint16_t* handle) {
    const Outcome* fault = Consult(Op::Create, nameZ);
    uint16_t result;
    if (Refuse(fault, &result)) return result;
    result = L().Inner->CreateNewFile(nameZ, handle);
    if (result == DosSuccess) L().HandleNames[*handle] = nameZ;
    return AfterCall(fault, result);
}

uint16_t OpenForAppending(const char* nameZ, uint16_t* handle) {
    const Outcome* fault = Consult(Op::Create, nameZ);
    uint16_t result;
    if (Refuse(fault, &result)) return result;
    result = L().Inner->OpenForAppending(nameZ, handle);
    if (result == DosSuccess) L().HandleNames[*handle] = nameZ;
    return AfterCall(fault, result);
}

uint16_t CloseFile(uint16_t handle) {
    const Outcome* fault = Consult(Op::Close, HandleName(handle));
    uint16_t result;
    // A refused close never reaches the inner table, and the name is kept, so a second attempt
    // still matches the same file.
    if (Refuse(fault, &result)) return result;
    result = L().Inner->CloseFile(handle);
    if (result == DosSuccess) L().HandleNames.erase(handle);
    return AfterCall(fault, result);
}

uint16_t ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    const Outcome* fault = Consult(Op::Read, HandleName(handle));
    uint16_t result;
    if (Refuse(fault, &result)) return result;
    // The limit goes into the count passed down, so the inner table itself reports the shorter
    // transfer through `done`.
    return AfterCall(fault, L().Inner->ReadFile(handle, buffer, TransferLimit(fault, count), done));
}

uint16_t WriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    const Outcome* fault = Consult(Op::Write, HandleName(handle));
    uint16_t result;
    if (Refuse(fault, &result)) return result;
    return AfterCall(fault, L().Inner->WriteFile(handle, buffer, TransferLimit(fault, count), done));
}

uint16_t SeekFile(uint16_t handle, uint8_t method, int32_t offset, uint32_t* position) {
    const Outcome* fault = Consult(Op::Seek, HandleName(handle));
    uint16_t result;
    if (Refuse(fault, &result)) return result;
    return AfterCall(fault, L().Inner->SeekFile(handle, method, offset, position));
}

// Locks and unlocks share one count. In a run that locks once and then unlocks, failing call 2 of
// Op::Lock hits the unlock.
uint16_t LockRegion(uint16_t handle, uint32_t offset, uint32_t length, bool lock) {
    const Outcome* fault = Consult(Op::Lock, HandleName(handle));
    uint16_t result;
    if (Refuse(fault, &result)) {
        if (!lock) ++L().RefusedUnlocks;
        return result;
    }
    return AfterCall(fault, L().Inner->LockRegion(handle, offset, length, lock));
}

uint16_t GetCurrentDirectory(uint8_t drive, char* directory64) {
    // There is no file here, so a fault or action with a file filter never matches this call.
    const Outcome* fault = Consult(Op::CurrentDirectory, std::string());
    uint16_t result;
    if (Refuse(fault, &result)) return result;
    return AfterCall(fault, L().Inner->GetCurrentDirectory(drive, directory64));
}

uint16_t FindFirst(const char* patternZ, uint16_t attributes) {
    // Set before the fault is looked up, so even a refused search leaves its pattern for FindNext.
    L().LastPattern = patternZ;
    const Outcome* fault = Consult(Op::FindFirst, L().LastPattern);
    uint16_t result;
    if (Refuse(fault, &result)) return result;
    return AfterCall(fault, L().Inner->FindFirst(patternZ, attributes));
}

uint16_t FindNext() {
    const Outcome* fault = Consult(Op::FindNext, L().LastPattern);
    uint16_t result;
    if (Refuse(fault, &result)) return result;
    return AfterCall(fault, L().Inner->FindNext());
}

uint16_t WriteStandardOutput(const uint8_t* line, uint16_t length) {
    const Outcome* fault = Consult(Op::StandardOutput, "STDOUT");
    uint16_t result;
    if (Refuse(fault, &result)) return result;
    // A short transfer stands for a device that ran out of room.
    if (fault && fault->Kind == FaultKind::ShortTransfer) {
        // The part that fits is delivered before the failure: a limit of 5 on a line of 20 bytes
        // writes 5. The inner result is dropped, and disk full is returned even if the whole line
        // fitted.
        L().Inner->WriteStandardOutput(line, TransferLimit(fault, length));
        return DosDiskFull;
    }
    return AfterCall(fault, L().Inner->WriteStandardOutput(line, length));
}

uint16_t FlushStandardOutput() {
    const Outcome* fault = Consult(Op::FlushStandardOutput, "STDOUT");
    uint16_t result;
    if (Refuse(fault, &result)) return result;
    return AfterCall(fault, L().Inner->FlushStandardOutput());
}

void InstallDeviceTrap() {
    L().TrapInstalled = true;
    L().PendingDeviceError = 0;
    // Both layers must agree on the trap, as a device error may arise in either.
    L().Inner->InstallDeviceTrap();
}

void RemoveDeviceTrap() {
    L().TrapInstalled = false;
    L().Inner->RemoveDeviceTrap();
}

uint8_t PendingDeviceError() {
    // The layer's own number comes first and hides one from below until the next install clears
    // it.
    return L().PendingDeviceError ? L().PendingDeviceError : L().Inner->PendingDeviceError();
}

}  // namespace

// `inner` must not be this layer's own table: the reset would wipe it, and the wrappers would then
// call themselves.
void InstallOver(const PlatformOps* inner) {
    L() = Layer{};
    L().Inner = inner;
    PlatformOps& table = L().Table;
    // The copy has to come before the assignments below, or it would overwrite the wrappers.
    table = *inner;  // everything that cannot fail goes straight through
    table.OpenFile = OpenFile;
    table.CreateFile = CreateFile;
    table.CreateNewFile = CreateNewFile;
    table.OpenForAppending = OpenForAppending;
    table.CloseFile = CloseFile;
    table.ReadFile = ReadFile;
    table.WriteFile = WriteFile;
    table.SeekFile = SeekFile;
    table.LockRegion = LockRegion;
    table.GetCurrentDirectory = GetCurrentDirectory;
    table.FindFirst = FindFirst;
    table.FindNext = FindNext;
    table.WriteStandardOutput = WriteStandardOutput;
    table.FlushStandardOutput = FlushStandardOutput;
    table.InstallDeviceTrap = InstallDeviceTrap;
    table.RemoveDeviceTrap = RemoveDeviceTrap;
    table.PendingDeviceError = PendingDeviceError;
    Platform = &table;
}

const PlatformOps* Table() { return &L().Table; }

void AddFault(Fault fault) { L().Faults.push_back({std::move(fault)}); }

void FailCall(Op op, uint32_t nth, Outcome outcome, std::string_view file) {
    AddFault({op, outcome, nth, 1, std::string(file)});
}

void FailNextCalls(Op op, uint32_t count, Outcome outcome, std::string_view file) {
    // A count of 0 must add nothing, because Times 0 in a fault means every call from FirstCall
    // on.
    if (count > 0) AddFault({op, outcome, 1, count, std::string(file)});
}

// Only faults and actions go; the counters, handle names and trap state carry on.
void ClearFaults() {
    L().Faults.clear();
    L().Actions.clear();
}

void OnCall(Op op, uint32_t nth, std::function<void()> action, std::string_view file) {
    L().Actions.push_back({op, nth, std::string(file), std::move(action)});
}

// Includes calls that were refused before reaching the inner table.
uint32_t Calls(Op op) { return L().CallCounts[static_cast<int>(op)]; }
uint32_t InjectedFailures(Op op) { return L().FailureCounts[static_cast<int>(op)]; }
uint32_t UntrappedDeviceErrors() { return L().UntrappedDeviceErrors; }
uint32_t RefusedUnlocks() { return L().RefusedUnlocks; }

}  // namespace panelset::faulty
