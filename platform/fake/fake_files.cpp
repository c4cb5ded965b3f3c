// The in-memory DOS disk: names, directories, handles, find first/next and
// byte-range locks, with the error codes int 21h gives for each refusal.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/fake/fake_files.h"
#include "platform/fake/fake_machine.h"

namespace panelset::fake {
namespace detail {
namespace {

// An entry carrying one of these bits turns up in a search only when the caller's mask has the
// same bit. Read-only and other attributes are not listed, so they keep nothing out.
constexpr uint16_t SpecialAttributes = AttrHidden | AttrSystem | AttrDirectory;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// DOS keeps names in 8.3 form: longer parts are cut, not refused.
std::string NormaliseName(std::string_view component) {
    std::string upper;
    for (char c : component) upper += Upper(c);
    if (upper == "." || upper == "..") return upper;
    size_t dot = upper.find('.');
    // With no dot, `dot` is npos and the minimum is 8, so one expression cuts both kinds of name.
    // "longfilename.text" becomes "LONGFILE.TEX", and "name." becomes "NAME" without its dot.
    std::string base = upper.substr(0, std::min<size_t>(dot, 8));
    if (dot == std::string::npos) return base;
    std::string extension = upper.substr(dot + 1, 3);
    return extension.empty() ? base : base + "." + extension;
}

// A name after parsing. Empty Components mean the root of the drive. The components are already
// upper case and cut to 8.3, so they compare with stored entry names by plain equality.
struct ParsedPath {
    char DriveLetter = 0;
    std::vector<std::string> Components;
};

// Splits a DOS name into its drive and the components below the root,
// resolving "." and ".." against the drive's current directory.
bool ParsePath(std::string_view name, ParsedPath& out) {
    out = ParsedPath{};
    out.DriveLetter = M().CurrentDrive;
    // "C:X" without a slash after the colon is relative to the current directory of C, whichever
    // drive is current, because each drive keeps its own.
    if (name.size() >= 2 && name[1] == ':') {
        out.DriveLetter = Upper(name[0]);
        name.remove_prefix(2);
    }
    auto drive = M().Drives.find(out.DriveLetter);
    // Refusing an unknown drive here lets the code that follows a successful parse index Drives by
    // this letter without creating a drive by accident.
    if (drive == M().Drives.end()) return false;
    bool absolute = !name.empty() && (name[0] == '\\' || name[0] == '/');
    if (!absolute) out.Components = drive->second.CurrentDirectory;
    size_t start = 0;
    // Empty parts are skipped, so doubled and trailing slashes do not matter. With NODE\SUB as the
    // current directory, "..\a.txt" starts as NODE, SUB, loses SUB and ends as NODE, A.TXT.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Climbing above the root makes the whole name invalid; it does not stay at the root.
            if (out.Components.empty()) return false;
            out.Components.pop_back();
            continue;
        }
        out.Components.push_back(NormaliseName(part));
    }
    return true;
}

// Children are held through unique_ptr, so the pointer returned here stays good when siblings are
// added and the vector moves its elements.
Entry* FindChild(Entry& directory, const std::string& name) {
    for (auto& child : directory.Children)
        if (child->Name == name) return child.get();
    return nullptr;
}

// The directory that holds the last component, or nullptr when a
// directory on the way is missing.
Entry* ParentDirectory(const ParsedPath& path) {
    Entry* directory = &M().Drives[path.DriveLetter].Root;
    // Writing i + 1 < size, not i < size - 1, keeps an empty path from wrapping around. A path of
    // no or one component gives the root.
    for (size_t i = 0; i + 1 < path.Components.size(); ++i) {
        directory = FindChild(*directory, path.Components[i]);
        if (directory == nullptr || !directory->IsDirectory()) return nullptr;
    }
    return directory;
}

// Looks a name up without CheckDrive, so the test's side can reach files on a drive that is set
// not ready, and no critical error is raised. The root answers to a path without components; any
// failure gives nullptr.
Entry* FindEntry(std::string_view name) {
    ParsedPath path;
    if (!ParsePath(name, path)) return nullptr;
    if (path.Components.empty()) return &M().Drives[path.DriveLetter].Root;
    Entry* parent = ParentDirectory(path);
    return parent ? FindChild(*parent, path.Components.back()) : nullptr;
}

// Walks the first `count` components and creates the directories that are missing. Callers pass
// all components for a directory, or all but the last for the place where a file goes.
Entry& MakeDirectories(const ParsedPath& path, size_t count) {
    Entry* directory = &M().Drives[path.DriveLetter].Root;
    for (size_t i = 0; i < count; ++i) {
        Entry* child = FindChild(*directory, path.Components[i]);
        if (child == nullptr) {
            directory->Children.push_back(std::make_unique<Entry>());
            child = directory->Children.back().get();
            child->Name = path.Components[i];
            child->Attributes = AttrDirectory;
        }
        if (!child->IsDirectory()) throw std::invalid_argument("a file stands in the way: " + child->Name);
        directory = child;
    }
    return *directory;
}

// For names given by a test: a bad one is a mistake in the test and throws, where the services
// answer with a DOS error code.
ParsedPath TestPath(std::string_view name) {
    ParsedPath path;
    if (!ParsePath(name, path)) throw std::invalid_argument("no such drive or path: " + std::string(name));
    return path;
}

// Nonzero is the error to return at once. The letter must belong to an existing drive, since the
// index would otherwise add one.
uint16_t CheckDrive(char letter) {
    Drive& drive = M().Drives[letter];
    return drive.NotReady ? RaiseCriticalError(drive.NotReadyError) : uint16_t{DosSuccess};
}

OpenFile* FindHandle(uint16_t handle) {
    auto found = M().Handles.find(handle);
    return found == M().Handles.end() ? nullptr : &found->second;
}

uint16_t NewHandle(std::shared_ptr<FileData> data, char driveLetter, uint8_t access, uint16_t* handle) {
    if (static_cast<int>(M().Handles.size()) >= M().MaxOpenFiles) return DosTooManyOpenFiles;
    // DOS gives the first five numbers to the standard devices. The lowest free number is taken,
    // so with 5 and 7 open the next handle is 6.
    uint16_t number = 5;
    while (M().Handles.count(number)) ++number;
    // The handle shares ownership of the file's data, which therefore outlives the directory
    // entry: a removed file can still be read and written through handles opened before.
    M().Handles[number] = OpenFile{std::move(data), driveLetter, access, 0, {}};
    *handle = number;
    return DosSuccess;
}

// A range that another handle, or another process, has locked.
bool LockedAgainst(const OpenFile* self, uint32_t offset, uint32_t length) {
    if (length == 0) return false;
    for (auto& [number, file] : M().Handles) {
        // A handle's own locks do not stand in its way, but those of another handle on the same
        // file do, even within the same program.
        if (&file == self || file.Data != self->Data) continue;
        for (const ByteRange& range : file.Locks)
            if (range.Overlaps(offset, length)) return true;
    }
    // Both books are keyed by the file's data, not by a handle, so these ranges go on refusing
    // access whichever handle asks.
    for (const auto* kept : {&M().ForeignLocks, &M().OrphanedLocks}) {
        auto found = kept->find(self->Data.get());
        if (found == kept->end()) continue;
        for (const ByteRange& range : found->second)
            if (range.Overlaps(offset, length)) return true;
    }
    return false;
}

// The 11-character form that DOS compares names in: base and extension
// padded with blanks, "*" filling the rest of its part with "?".
std::string FcbForm(const std::string& name) {
    std::string base = name, extension;
    // The dots of "." and ".." are the name itself and must not be taken for the start of an
    // extension.
    if (name != "." && name != "..") {
        size_t dot = name.find('.');
        if (dot != std::string::npos) {
            base = name.substr(0, dot);
            extension = name.substr(dot + 1);
        }
    }
    auto pad = [](const std::string& part, size_t width) {
        std::string out;
        for (char c : part) {
            if (out.size() == width) break;
            if (c == '*') {
                out.append(width - out.size(), '?');
                break;
            }
            out += c;
        }
        out.append(width - out.size(), ' ');
        return out;
    };
    return pad(base, 8) + pad(extension, 3);
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    std::string want = FcbForm(pattern), have = FcbForm(name);
    // Both forms have 11 characters, so one index serves both. A "?" also matches padding, so
    // "A?.TXT" finds "A.TXT" and "*.*" finds names without an extension, while a lone "*" finds
    // only those.
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != '?' && want[i] != have[i]) return false;
    return true;
}

bool AttributesAdmit(uint8_t entryAttributes, uint16_t mask) {
    // True when the entry has no special bit that the mask lacks. A mask of AttrHidden admits
    // ordinary and hidden entries, but not one that is hidden and system at once.
    return ((entryAttributes & SpecialAttributes) & ~mask) == 0;
}

void FillFindArea(FindArea* area, const Entry& entry, const std::string& shownName) {
    // Clearing first ends the name with a zero byte and removes the rest of a longer name left by
    // the previous match.
    std::memset(area->Bytes, 0, sizeof area->Bytes);
    area->Bytes[FindArea::AttributeOffset] = entry.Attributes;
    uint32_t size = entry.Data ? static_cast<uint32_t>(entry.Data->Bytes.size()) : 0;
    // The size goes in low byte first, whatever the host's own order: 0x1234 is stored as 34 12 00
    // 00.
    for (int i = 0; i < 4; ++i) area->Bytes[FindArea::SizeOffset + i] = static_cast<uint8_t>(size >> (8 * i));
    std::memcpy(area->Bytes + FindArea::NameOffset, shownName.data(), std::min<size_t>(shownName.size(), 12));
}

// Searches are filed under the address of this area, so a program that changes its transfer area
// also changes which search FakeFindNext continues.
FindArea* CurrentArea() { return M().TransferArea ? M().TransferArea : &M().DefaultTransferArea; }

}  // namespace

// ---- the table's services ----

// The directory that holds a name's last component, as DOS finds it; 0, or
// the DOS error that refuses the name.
uint16_t LocateParent(const char* nameZ, ParsedPath& path, Entry*& parent) {
    if (!ParsePath(nameZ, path)) return DosPathNotFound;
    if (uint16_t drive = CheckDrive(path.DriveLetter)) return drive;
    // The root has no parent, so a bare "C:\" is refused. Callers rely on this: after a result of
    // 0 there is a last component to take.
    parent = path.Components.empty() ? nullptr : ParentDirectory(path);
    return parent == nullptr ? DosPathNotFound : 0;
}

uint16_t FakeOpenFile(const char* nameZ, uint8_t mode, uint16_t* handle) {
    // Counting and recording come before any check, so a refused attempt shows in the test's
    // figures too.
    ++M().OpenCalls;
    M().OpenedNames.push_back(nameZ);
    M().OpenModes.push_back(mode);
    uint16_t result;
    // An armed device error is taken before the service looks at or changes anything, so a failed
    // call leaves files, handles and positions as they were. The other services begin with the
    // same step.
    if (TakeArmedDeviceError(&result)) return result;
    // The low three bits are the access and bits 4 to 6 the sharing: mode 0x42 splits into access
    // 2 and sharing 0x40.
    uint8_t access = mode & 7, sharing = mode & 0x70;
    if (access > AccessReadWrite || sharing > ShareDenyNone) return DosInvalidAccessCode;
    ParsedPath path;
    Entry* parent = nullptr;
    if (uint16_t refused = LocateParent(nameZ, path, parent)) return refused;
    Entry* entry = FindChild(*parent, path.Components.back());
    if (entry == nullptr) return DosFileNotFound;
    // Directories must be turned away before the refusals are looked up, because that book is kept
    // by file data.
    if (entry->IsDirectory()) return DosAccessDenied;
    if (access != AccessRead && (entry->Attributes & AttrReadOnly)) return DosAccessDenied;
    auto refusal = M().OpenRefusals.find(entry->Data.get());
    if (refusal != M().OpenRefusals.end()) return refusal->second;
    return NewHandle(entry->Data, path.DriveLetter, access, handle);
}

// Unlike DOS, the fake can tell: a file put in place of the open one, or
// removed (RemoveFile, then PutFile for a replacement), is another file.
bool FakeNamesOpenFile(uint16_t handle, const char* nameZ) {
    const OpenFile* open = FindHandle(handle);
    // A handle that is not open counts as still named, so no replacement is reported for it.
    if (open == nullptr) return true;
    const Entry* entry = FindEntry(nameZ);
    // The comparison is of identity, not content. The open handle keeps its data alive, so a
    // replacement cannot come to lie at the same address and pass for it.
    return entry != nullptr && entry->Data == open->Data;
}

// The fake is a DOS machine: the core appends under its locks.
uint16_t FakeOpenForAppending(const char*, uint16_t*) { return DosInvalidFunction; }

namespace {

uint16_t Create(const char* nameZ, bool onlyNew, uint16_t* handle) {
    ++M().CreateCalls;
    // A create adds a name but no mode, so once a create has been made, OpenedNames and OpenModes
    // no longer pair up by index.
    M().OpenedNames.push_back(nameZ);
    uint16_t result;
    if (TakeArmedDeviceError(&result)) return result;
    ParsedPath path;
    Entry* parent = nullptr;
    if (uint16_t refused = LocateParent(nameZ, path, parent)) return refused;
    Entry* entry = FindChild(*parent, path.Components.back());
    if (entry != nullptr) {
        if (onlyNew) return DosFileExists;
        if (entry->IsDirectory() || (entry->Attributes & AttrReadOnly)) return DosAccessDenied;
        auto refusal = M().OpenRefusals.find(entry->Data.get());
        if (refusal != M().OpenRefusals.end()) return refusal->second;
    }
    // NewHandle tests this limit as well, but by then a new entry would exist or an old file would
    // have been emptied. A create refused for want of handles must leave the disk unchanged.
    if (static_cast<int>(M().Handles.size()) >= M().MaxOpenFiles) return DosTooManyOpenFiles;
    if (entry == nullptr) {
        parent->Children.push_back(std::make_unique<Entry>());
        entry = parent->Children.back().get();
        entry->Name = path.Components.back();
        entry->Data = std::make_shared<FileData>();
    }
    // An existing file keeps its data object and attributes and loses only its bytes, so other
    // handles open on it see the empty file at once.
    entry->Data->Bytes.clear();
    return NewHandle(entry->Data, path.DriveLetter, AccessReadWrite, handle);
}

}  // namespace

uint16_t FakeCreateFile(const char* nameZ, uint16_t* handle) { return Create(nameZ, false, handle); }

uint16_t FakeCreateNewFile(const char* nameZ, uint16_t* handle) { return Create(nameZ, true, handle); }

uint16_t FakeCloseFile(uint16_t handle) {
    uint16_t result;
    if (TakeArmedDeviceError(&result)) return result;
    OpenFile* file = FindHandle(handle);
    if (file == nullptr) return DosInvalidHandle;
    // Locks still held at the close move to OrphanedLocks and go on refusing others. An unlock
    // searches only its own handle's locks, so no later handle can release them. The count lets a
    // test notice such a close.
    if (!file->Locks.empty()) {
        ++ClosesHoldingLocksEver;
        auto& orphaned = M().OrphanedLocks[file->Data.get()];
        orphaned.insert(orphaned.end(), file->Locks.begin(), file->Locks.end());
    }
    M().Handles.erase(handle);
    return DosSuccess;
}

uint16_t FakeReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    uint16_t result;
    if (TakeArmedDeviceError(&result)) return result;
    OpenFile* file = FindHandle(handle);
    if (file == nullptr) return DosInvalidHandle;
    if (file->Access == AccessWrite) return DosAccessDenied;
    if (uint16_t drive = CheckDrive(file->DriveLetter)) return drive;
    // The lock test uses the count asked for, not the bytes available, so a read near the end is
    // refused when it reaches into a locked range beyond the end.
    if (LockedAgainst(file, file->Position, count)) return DosLockViolation;
    const std::string& bytes = file->Data->Bytes;
    // A position past the end gives 0 available instead of a wrapped subtraction. With 100 bytes,
    // position 90 and a count of 20, 10 bytes are transferred and the position becomes 100.
    uint32_t available = file->Position < bytes.size() ? static_cast<uint32_t>(bytes.size() - file->Position) : 0;
    uint16_t transferred = static_cast<uint16_t>(std::min<uint32_t>(count, available));
    std::memcpy(buffer, bytes.data() + std::min<size_t>(file->Position, bytes.size()), transferred);
    file->Position += transferred;
    *done = transferred;
    return DosSuccess;
}

uint16_t FakeWriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    uint16_t result;
    if (TakeArmedDeviceError(&result)) return result;
    OpenFile* file = FindHandle(handle);
    if (file == nullptr) return DosInvalidHandle;
    if (file->Access == AccessRead) return DosAccessDenied;
    if (uint16_t drive = CheckDrive(file->DriveLetter)) return drive;
    if (LockedAgainst(file, file->Position, count)) return DosLockViolation;
    std::string& bytes = file->Data->Bytes;
    if (count == 0) {  // DOS: a write of nothing sets the file's length
        bytes.resize(file->Position, '\0');
        *done = 0;
        return DosSuccess;
    }
    uint64_t end = uint64_t(file->Position) + count;
    int64_t& freeBytes = M().Drives[file->DriveLetter].FreeBytes;
    // A negative FreeBytes means no limit. With 100 bytes in the file, 20 free, position 110 and a
    // count of 30, the end of 140 passes the limit of 120, so the count is cut to 10.
    if (freeBytes >= 0 && end > bytes.size() + uint64_t(freeBytes)) {
        uint64_t limit = bytes.size() + uint64_t(freeBytes);
        // A full disk is no error in DOS: the call succeeds with a short count, possibly 0, and
        // the caller must compare it with what was asked.
        count = limit > file->Position ? static_cast<uint16_t>(limit - file->Position) : 0;
        end = uint64_t(file->Position) + count;
    }
    if (count > 0) {
        if (end > bytes.size()) {
            // Only growth uses up space; overwriting is free. The gap between the old end and the
            // position counts as growth and is filled with zeros.
            if (freeBytes >= 0) freeBytes -= static_cast<int64_t>(end - bytes.size());
            bytes.resize(end, '\0');
        }
        std::memcpy(bytes.data() + file->Position, buffer, count);
        file->Position += count;
    }
    *done = count;
    return DosSuccess;
}

uint16_t FakeSeekFile(uint16_t handle, uint8_t method, int32_t offset, uint32_t* position) {
    uint16_t result;
    if (TakeArmedDeviceError(&result)) return result;
    OpenFile* file = FindHandle(handle);
    if (file == nullptr) return DosInvalidHandle;
    // The sum is made in 64 bits so that a large position plus a signed offset cannot overflow.
    // Moving 1 back from the start then wraps to 0xFFFFFFFF. A seek past the end is allowed and
    // does not lengthen the file.
    int64_t base;
    switch (method) {
    case SeekFromStart: base = 0; break;
    case SeekFromCurrent: base = file->Position; break;
    case SeekFromEnd: base = static_cast<int64_t>(file->Data->Bytes.size()); break;
    default: return DosInvalidFunction;
    }
    // DOS keeps a position before the start as its 32-bit wrap.
    file->Position = static_cast<uint32_t>(base + offset);
    *position = file->Position;
    return DosSuccess;
}

uint16_t FakeLockRegion(uint16_t handle, uint32_t offset, uint32_t length, bool lock) {
    uint16_t result;
    if (TakeArmedDeviceError(&result)) return result;
    // Without SHARE both locking and unlocking get this answer, which LockBytes in
    // record_access.cpp takes as leave to use the file unlocked.
    if (!M().ShareLoaded) return DosInvalidFunction;
    OpenFile* file = FindHandle(handle);
    if (file == nullptr) return DosInvalidHandle;
    auto& own = file->Locks;
    if (lock) {
        // LockedAgainst passes over the asking handle, so its own ranges are tested here: locking
        // the same bytes twice through one handle is refused as well.
        bool ownOverlap = std::any_of(own.begin(), own.end(),
                                      [&](const ByteRange& range) { return range.Overlaps(offset, length); });
        if (ownOverlap || LockedAgainst(file, offset, length)) return DosLockViolation;
        own.push_back({offset, length});
        return DosSuccess;
    }
    // An unlock must name exactly the range that was locked; a part of it, or two neighbouring
    // ranges together, is refused.
    auto same = std::find_if(own.begin(), own.end(),
                             [&](const ByteRange& range) { return range.Offset == offset && range.Length == length; });
    if (same == own.end()) return DosLockViolation;
    own.erase(same);
    return DosSuccess;
}

uint8_t FakeGetCurrentDrive() { return static_cast<uint8_t>(M().CurrentDrive - 'A'); }

uint16_t FakeGetCurrentDirectory(uint8_t drive, char* directory64) {
    uint16_t result;
    if (TakeArmedDeviceError(&result)) return result;
    // Here 0 is the current drive and 1 is A, so C is 3, while FakeGetCurrentDrive counts from A
    // as 0 and gives 2 for C.
    char letter = drive == 0 ? M().CurrentDrive : static_cast<char>('A' + drive - 1);
    auto found = M().Drives.find(letter);
    if (found == M().Drives.end()) return DosInvalidDrive;
    if (uint16_t check = CheckDrive(letter)) return check;
    std::string text;
    for (const std::string& component : found->second.CurrentDirectory) {
        if (!text.empty()) text += '\\';
        text += component;
    }
    // The caller's buffer holds 64 bytes: at most 63 characters and the closing zero. The text has
    // no leading backslash, so the root gives an empty string.
    text.resize(std::min<size_t>(text.size(), 63));
    std::memcpy(directory64, text.c_str(), text.size() + 1);
    return DosSuccess;
}

void FakeSetTransferArea(FindArea* area) { M().TransferArea = area; }

uint16_t FakeFindFirst(const char* patternZ, uint16_t attributes) {
    uint16_t result;
    if (TakeArmedDeviceError(&result)) return result;
    ParsedPath path;
    Entry* directory = nullptr;
    if (uint16_t refused = LocateParent(patternZ, path, directory)) return refused;
    Search search;
    // These two are static because the search keeps pointers to its matches after this call has
    // returned.
    static const Entry dotEntry{".", AttrDirectory, nullptr, {}};
    static const Entry dotDotEntry{"..", AttrDirectory, nullptr, {}};
    std::vector<const Entry*> candidates;
    // As in DOS, only a directory below the root lists "." and "..".
    if (directory != &M().Drives[path.DriveLetter].Root) {
        candidates.push_back(&dotEntry);
        candidates.push_back(&dotDotEntry);
    }
    for (auto& child : directory->Children) candidates.push_back(child.get());
    const std::string& pattern = path.Components.back();
    // All matches are gathered now, in directory order, so an entry created later does not appear
    // in a search already begun.
    for (const Entry* entry : candidates)
        if (AttributesAdmit(entry->Attributes, attributes) && WildcardMatch(pattern, entry->Name))
            search.Matches.push_back({entry, entry->Name});
    // A search without a match returns before the transfer area or its stored search is touched.
    if (search.Matches.empty()) return DosNoMoreFiles;
    FindArea* area = CurrentArea();
    FillFindArea(area, *search.Matches[0].first, search.Matches[0].second);
    // The first match has just been delivered, so FakeFindNext starts with the second.
    search.Next = 1;
    M().Searches[area] = std::move(search);
    return DosSuccess;
}

uint16_t FakeFindNext() {
    uint16_t result;
    if (TakeArmedDeviceError(&result)) return result;
    FindArea* area = CurrentArea();
    auto found = M().Searches.find(area);
    // Next is not advanced here, so further calls after the last match keep giving the same
    // answer.
    if (found == M().Searches.end() || found->second.Next >= found->second.Matches.size()) return DosNoMoreFiles;
    auto& [entry, name] = found->second.Matches[found->second.Next++];
    FillFindArea(area, *entry, name);
    return DosSuccess;
}

}  // namespace detail

// ---- the test's side ----

using namespace detail;

// Indexing creates an empty drive when there is none and leaves an existing one as it is.
void AddDrive(char letter) { M().Drives[Upper(letter)]; }

void SetDriveNotReady(char letter, bool notReady, uint8_t deviceError) {
    Drive& drive = M().Drives[Upper(letter)];
    drive.NotReady = notReady;
    drive.NotReadyError = deviceError;
}

void SetDriveFreeBytes(char letter, int64_t freeBytes) { M().Drives[Upper(letter)].FreeBytes = freeBytes; }

void MakeDirectory(std::string_view path) {
    ParsedPath parsed = TestPath(path);
    MakeDirectories(parsed, parsed.Components.size());
}

void PutFile(std::string_view path, std::string_view bytes, uint8_t attributes) {
    ParsedPath parsed = TestPath(path);
    if (parsed.Components.empty()) throw std::invalid_argument("a file needs a name");
    Entry& directory = MakeDirectories(parsed, parsed.Components.size() - 1);
    Entry* entry = FindChild(directory, parsed.Components.back());
    if (entry == nullptr) {
        directory.Children.push_back(std::make_unique<Entry>());
        entry = directory.Children.back().get();
        entry->Name = parsed.Components.back();
        entry->Data = std::make_shared<FileData>();
    }
    if (entry->IsDirectory()) throw std::invalid_argument("a directory stands there: " + entry->Name);
    // A file already there gets new bytes in the same data object, so its open handles, locks and
    // refusals stay in force. For a different file under the same name, RemoveFile must come
    // first.
    entry->Data->Bytes.assign(bytes.data(), bytes.size());
    entry->Attributes = attributes;
}

void SetFileAttributes(std::string_view path, uint8_t attributes) {
    Entry* entry = FindEntry(path);
    if (entry == nullptr) throw std::invalid_argument("no such file: " + std::string(path));
    // The directory bit stays as the entry has it, whatever the caller passes, so a file cannot be
    // turned into a directory or the reverse.
    entry->Attributes = static_cast<uint8_t>((entry->Attributes & AttrDirectory) | (attributes & ~AttrDirectory));
}

void RemoveFile(std::string_view path) {
    ParsedPath parsed = TestPath(path);
    Entry* parent = parsed.Components.empty() ? nullptr : ParentDirectory(parsed);
    // Removing something that does not exist is no error.
    if (parent == nullptr) return;
    auto& children = parent->Children;
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&](auto& child) { return child->Name == parsed.Components.back(); }),
                   children.end());
}

std::optional<std::string> FileBytes(std::string_view path) {
    Entry* entry = FindEntry(path);
    // An empty file gives an empty string, which differs from the nullopt of a missing file or a
    // directory. Locks and a drive that is not ready do not matter here.
    if (entry == nullptr || entry->IsDirectory()) return std::nullopt;
    return entry->Data->Bytes;
}

bool FileExists(std::string_view path) { return FileBytes(path).has_value(); }

void SetCurrentDirectory(std::string_view path) {
    ParsedPath parsed = TestPath(path);
    // Missing directories are created, and the drive of the path becomes the current drive as
    // well.
    MakeDirectories(parsed, parsed.Components.size());
    M().CurrentDrive = parsed.DriveLetter;
    M().Drives[parsed.DriveLetter].CurrentDirectory = parsed.Components;
}

void RefuseOpens(std::string_view path, uint16_t dosError) {
    Entry* entry = FindEntry(path);
    if (entry == nullptr || !entry->Data) throw std::invalid_argument("no such file: " + std::string(path));
    // An error of 0 lifts the refusal. It belongs to the file's data, so it affects later opens
    // and creates but not handles already open.
    if (dosError == 0) M().OpenRefusals.erase(entry->Data.get());
    else M().OpenRefusals[entry->Data.get()] = dosError;
}

void LockRangeElsewhere(std::string_view path, uint32_t offset, uint32_t length) {
    Entry* entry = FindEntry(path);
    if (entry == nullptr || !entry->Data) throw std::invalid_argument("no such file: " + std::string(path));
    // Stands for a lock held by another process. Ranges add up, and they refuse every handle of
    // the program, since none of them owns the lock.
    M().ForeignLocks[entry->Data.get()].push_back({offset, length});
}

void SetShareLoaded(bool loaded) { M().ShareLoaded = loaded; }
void SetMaxOpenFiles(int count) { M().MaxOpenFiles = count; }
int ClosesHoldingLocks() { return detail::ClosesHoldingLocksEver; }
int OpenFileCount() { return static_cast<int>(M().Handles.size()); }
int OpenCalls() { return M().OpenCalls; }
int CreateCalls() { return M().CreateCalls; }
const std::vector<std::string>& OpenedNames() { return M().OpenedNames; }
const std::vector<uint8_t>& OpenModes() { return M().OpenModes; }

}  // namespace panelset::fake
