#include "platform/posix/files.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/native/handle_table.h"
#include "platform/platform.h"
#include "platform/posix/control.h"
#include "platform/posix/cp437.h"
#include "platform/posix/error_codes.h"
#include "platform/posix/names.h"
#include "platform/posix/settings.h"

namespace panelset::posix {
namespace {

constexpr int NoDescriptor = -1;

// The program keeps the file position of the files it opens itself, so
// that moving to a record costs no system call: a transfer where the
// descriptor already stands is an ordinary one, anywhere else a positioned
// one.  The standard handles, and a file that turns out not to be
// seekable, use the host's own position alone.
struct HandleSlot {
    int Descriptor = NoDescriptor;
    bool OwnsDescriptor = false;
    bool Writable = false;
    bool KeepsPosition = false;
    off_t Position = 0;              // where the program stands in the file
    off_t HostPosition = 0;          // where the descriptor stands
    bool WritesHoldSignals = false;  // the records it writes are locked
    // The name the file was opened by, and the file's identity once a
    // status call has told it, so that a replacement can be seen.
    std::string HostPath = {};
    bool IdentityKnown = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    bool InUse() const { return Descriptor != NoDescriptor; }
};

// Made by the compiler rather than at start-up, so that a run touches the
// table's pages only as it uses its slots.
constinit native::HandleTable<HandleSlot> Handles{{{{0, false, false}, {1, false, true}, {2, false, true}}}};

// One transfer at the slot's position; a descriptor that cannot be read
// at a position (a pipe, a terminal) falls back to the host's position.
ssize_t Transfer(HandleSlot& slot, uint8_t* readInto, const uint8_t* writeFrom, size_t count) {
    if (slot.KeepsPosition && slot.Position != slot.HostPosition) {
        const ssize_t moved = readInto ? pread(slot.Descriptor, readInto, count, slot.Position)
                                       : pwrite(slot.Descriptor, writeFrom, count, slot.Position);
        if (moved > 0) slot.Position += moved;
        if (moved >= 0 || errno != ESPIPE) return moved;
        slot.KeepsPosition = false;
    }
    const ssize_t moved = readInto ? read(slot.Descriptor, readInto, count) : write(slot.Descriptor, writeFrom, count);
    if (moved > 0) {
        slot.Position += moved;
        slot.HostPosition += moved;
    }
    return moved;
}

void NoteIdentity(HandleSlot& slot, const struct stat& status) {
    slot.IdentityKnown = true;
    slot.Device = status.st_dev;
    slot.Inode = status.st_ino;
}

HandleSlot* SlotOf(uint16_t handle) { return Handles.Find(handle); }

uint16_t StoreDescriptor(int descriptor, bool writable, std::string path, uint16_t* handle) {
    HandleSlot slot{descriptor, true, writable, true};
    slot.HostPath = std::move(path);
    const uint16_t result = Handles.Store(std::move(slot), handle);
    if (result != DosSuccess) close(descriptor);
    return result;
}

std::string_view NotAFile;

std::string_view KindOfNonFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "no regular file";
}

// O_NONBLOCK: an open of a FIFO without a writer, or of a device, would
// otherwise wait; for a regular file it changes nothing.
int OpenWithoutWaiting(const std::string& path, int flags, mode_t permissions = 0) {
    int descriptor;
    do descriptor = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, permissions);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// A data file is a regular file: anything else is refused before a read
// or a write could wait on it.
uint16_t RefuseNonFile(mode_t mode) {
    NotAFile = KindOfNonFile(mode);
    return DosAccessDenied;
}

uint16_t OpenHost(const std::string& path, int flags, bool writable, uint16_t* handle) {
    TakeLastSeen();  // what this open changes is looked up afresh
    const int descriptor = OpenWithoutWaiting(path, flags, 0666);
    if (descriptor < 0) return FailedCall(errno, IoKind::Other);
    return StoreDescriptor(descriptor, writable, path, handle);
}

// A name that resolution found to be no file or directory, told by a stat
// of its own: it is not opened at all.
uint16_t RefuseOther(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return RefuseNonFile(info.st_mode);
    // Links that lead back to themselves are there, but reach nothing.
    if (errno != ELOOP) return FailedCall(errno, IoKind::Other);
    NotAFile = "a loop of symbolic links";
    return DosAccessDenied;
}

uint16_t RefuseDirectory() {
    NotAFile = "a directory";
    return DosAccessDenied;
}

bool AccessFromMode(uint8_t mode, int* flags) {
    const uint8_t access = mode & 7;
    const uint8_t sharing = (mode >> 4) & 7;
    if (sharing > 4) return false;
    switch (access) {
    case AccessRead: *flags = O_RDONLY; return true;
    case AccessWrite: *flags = O_WRONLY; return true;
    case AccessReadWrite: *flags = O_RDWR; return true;
    default: return false;
    }
}

}  // namespace

// An open for writing looks the exact name up itself (a directory refuses
// it); only when that fails is the directory searched for another spelling.
// A read-only open would reach a directory, so it needs to know what the
// name is: from the search just made for it, or by asking.
bool OpenedExactName(const char* nameZ, int flags, uint16_t* handle, uint16_t* error) {
    const std::optional<SeenEntry> seen = TakeLastSeen();  // before the walk below looks anything up
    const ResolvedName where = ResolveDirectoryOf(HostDrives(), HostDirectoryView(), nameZ);
    if (where.Error != 0 || where.Final.empty() || where.Final == "." || where.Final == "..") return false;
    std::string path = JoinHostPath(where.HostDirectory, Cp437NameToUtf8(where.Final));
    if (flags == O_RDONLY) {
        if (!seen || seen->HostPath != path || seen->Info.Kind == EntryKind::Other) return false;
        if (seen->Info.Kind == EntryKind::Directory) {
            *error = RefuseDirectory();
            return true;
        }
    }
    const int descriptor = OpenWithoutWaiting(path, flags);
    // Any refusal is left to the full resolution, which finds another
    // spelling or tells why there is none, exactly as without this shortcut.
    if (descriptor < 0) return false;
    // A read-only open knows what it opens from the search; this one asks.
    struct stat info {};
    if (flags != O_RDONLY && fstat(descriptor, &info) == 0 && !S_ISREG(info.st_mode)) {
        close(descriptor);
        *error = RefuseNonFile(info.st_mode);
        return true;
    }
    *error = StoreDescriptor(descriptor, flags != O_RDONLY, std::move(path), handle);
    if (*error == DosSuccess && flags != O_RDONLY) NoteIdentity(Handles.Slots[*handle], info);
    return true;
}

uint16_t OpenFile(const char* nameZ, uint8_t mode, uint16_t* handle) {
    int flags;
    if (!AccessFromMode(mode, &flags)) return DosInvalidAccessCode;
    NotAFile = {};
    uint16_t error = 0;
    if (OpenedExactName(nameZ, flags, handle, &error)) return error;
    const ResolvedEntry entry = ResolveEntry(HostDrives(), HostDirectoryView(), nameZ);
    if (entry.Error != 0) return entry.Error;
    if (entry.Kind == EntryKind::Directory) return RefuseDirectory();
    if (entry.Kind == EntryKind::Other) return RefuseOther(entry.HostPath);
    return OpenHost(entry.HostPath, flags, flags != O_RDONLY, handle);
}

std::string_view RefusedNotAFile() { return NotAFile; }

namespace {

bool LinkRefused = false;

// The error log lies in a folder that door programs and node users may
// write to, while the run may be root's: a symbolic link put in its place
// must not have the entry appended to, or a file created at, wherever it
// points.  O_NOFOLLOW refuses the link itself (ELOOP), dangling or not.
uint16_t OpenNotFollowing(const std::string& path, int flags, uint16_t* handle) {
    TakeLastSeen();
    const int descriptor = OpenWithoutWaiting(path, flags | O_NOFOLLOW, 0666);
    if (descriptor >= 0) return StoreDescriptor(descriptor, true, path, handle);
    const int error = errno;
    struct stat info {};
    if (error == ELOOP && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        LinkRefused = true;
        return DosAccessDenied;
    }
    return FailedCall(error, IoKind::Other);
}

// Creates the file or opens the one there is with `flags`; with O_EXCL an
// existing one is refused (EEXIST).  Never through a symbolic link.
uint16_t CreateOrOpen(const char* nameZ, int flags, uint16_t* handle) {
    LinkRefused = false;
    // These opens serve the error log only, which may have a host name of
    // its own (--log, the settings file) and no DOS name.
    if (const char* log = ErrorLogInstead()) return OpenNotFollowing(log, flags | O_CREAT, handle);
    const DirectoryView& view = HostDirectoryView();
    const ResolvedName where = ResolveDirectoryOf(HostDrives(), view, nameZ);
    if (where.Error != 0 || where.Final.empty()) return DosPathNotFound;
    if (MissingNameError(view, where) == DosPathNotFound) return DosPathNotFound;
    if (where.Final == "." || where.Final == "..") return DosAccessDenied;
    // An existing file is truncated under the name it has; a new one gets
    // the name as the program spelt it.
    auto existing = LookUpEntry(view, where.HostDirectory, where.Final, false);
    if (existing && existing->Info.Kind == EntryKind::Directory) return DosAccessDenied;
    const std::string name = existing ? existing->Name : Cp437NameToUtf8(where.Final);
    return OpenNotFollowing(JoinHostPath(where.HostDirectory, name), flags | O_CREAT, handle);
}

}  // namespace

bool RefusedSymbolicLink() { return LinkRefused; }

uint16_t CreateFile(const char* nameZ, uint16_t* handle) { return CreateOrOpen(nameZ, O_RDWR | O_TRUNC, handle); }

uint16_t CreateNewFile(const char* nameZ, uint16_t* handle) { return CreateOrOpen(nameZ, O_RDWR | O_EXCL, handle); }

// O_APPEND: the host puts each write at the end as one piece, whoever else
// writes there meanwhile.  Read access lets the core look at the end (a
// line cut short); a file the user may write but not read is still
// appended to, without that look.
uint16_t OpenForAppending(const char* nameZ, uint16_t* handle) {
    uint16_t error = CreateOrOpen(nameZ, O_RDWR | O_APPEND, handle);
    if (error == DosAccessDenied) error = CreateOrOpen(nameZ, O_WRONLY | O_APPEND, handle);
    // The end moves under the program's feet: the descriptor's own position is the one to use.
    if (error == DosSuccess) Handles.Slots[*handle].KeepsPosition = false;
    return error;
}

uint16_t CloseFile(uint16_t handle) {
    HandleSlot* slot = SlotOf(handle);
    if (!slot) return DosInvalidHandle;
    const HandleSlot closing = Handles.Release(handle);
    TakeLastSeen();
    if (!closing.OwnsDescriptor) return DosSuccess;
    // The descriptor is gone after close() even when it reports an error, so
    // the handle is free either way; only a failing device is worth telling.
    if (close(closing.Descriptor) != 0 && IsDeviceFailure(errno)) return FailedCall(errno, IoKind::Write);
    return DosSuccess;
}

uint16_t ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    HandleSlot* slot = SlotOf(handle);
    if (!slot) return DosInvalidHandle;
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint16_t total = 0;
    while (total < count) {
        const ssize_t got = Transfer(*slot, bytes + total, nullptr, count - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return FailedCall(errno, IoKind::Read);
        if (got == 0) break;
        total = static_cast<uint16_t>(total + got);
    }
    *done = total;
    return DosSuccess;
}

uint16_t WriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    HandleSlot* slot = SlotOf(handle);
    if (!slot) return DosInvalidHandle;
    if (slot->WritesHoldSignals) HoldSignalsForRecordUpdate();
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint16_t total = 0;
    while (total < count) {
        const ssize_t put = Transfer(*slot, nullptr, bytes + total, count - total);
        if (put < 0 && errno == EINTR) continue;
        // A full disk is a short write that succeeds, as DOS reports it.
        if (put < 0 && errno == ENOSPC) break;
        if (put < 0) return FailedCall(errno, IoKind::Write);
        if (put == 0) break;
        total = static_cast<uint16_t>(total + put);
    }
    *done = total;
    return DosSuccess;
}

uint16_t SeekFile(uint16_t handle, uint8_t method, int32_t offset, uint32_t* position) {
    HandleSlot* slot = SlotOf(handle);
    if (!slot) return DosInvalidHandle;
    int whence;
    switch (method) {
    case SeekFromStart: whence = SEEK_SET; break;
    case SeekFromCurrent: whence = SEEK_CUR; break;
    case SeekFromEnd: whence = SEEK_END; break;
    default: return DosInvalidFunction;
    }
    // DOS takes the offset from the start as unsigned: CX:DX can reach 4 GiB.
    const off_t distance = method == SeekFromStart ? static_cast<off_t>(static_cast<uint32_t>(offset))
                                                   : static_cast<off_t>(offset);
    off_t reached;
    struct stat status;
    if (slot->KeepsPosition && whence != SEEK_END) {
        reached = whence == SEEK_SET ? distance : slot->Position + distance;
        if (reached < 0) return FailedCall(EINVAL, IoKind::Other);  // as lseek() refuses it
    } else if (slot->KeepsPosition) {
        // The end is the file's size; asking for it also tells which file
        // the descriptor holds, for NamesOpenFile.
        if (fstat(slot->Descriptor, &status) != 0) return FailedCall(errno, IoKind::Other);
        NoteIdentity(*slot, status);
        reached = status.st_size + distance;
        if (reached < 0) return FailedCall(EINVAL, IoKind::Other);
    } else {
        reached = lseek(slot->Descriptor, distance, whence);
        if (reached < 0) return FailedCall(errno, IoKind::Other);
        slot->HostPosition = reached;
    }
    slot->Position = reached;
    *position = static_cast<uint32_t>(reached);
    return DosSuccess;
}

// The name the file was opened by, looked up again: another file there
// (a tool that writes a new copy and renames it over the old one), or none.
// What cannot be told counts as the same file.
bool NamesOpenFile(uint16_t handle, const char*) {
    HandleSlot* slot = SlotOf(handle);
    if (!slot || slot->HostPath.empty()) return true;
    struct stat status;
    if (!slot->IdentityKnown) {
        if (fstat(slot->Descriptor, &status) != 0) return true;
        NoteIdentity(*slot, status);
    }
    if (stat(slot->HostPath.c_str(), &status) != 0) return errno != ENOENT && errno != ENOTDIR;
    return status.st_dev == slot->Device && status.st_ino == slot->Inode;
}

int DescriptorOf(uint16_t handle) {
    const HandleSlot* slot = SlotOf(handle);
    return slot ? slot->Descriptor : NoDescriptor;
}

bool HandleIsWritable(uint16_t handle) {
    const HandleSlot* slot = SlotOf(handle);
    return slot && slot->Writable;
}

void HoldSignalsAtWrites(uint16_t handle, bool hold) {
    if (HandleSlot* slot = SlotOf(handle)) slot->WritesHoldSignals = hold;
}

}  // namespace panelset::posix
