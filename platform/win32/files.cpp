// DOS file handles over Win32 file handles.
//
// Sharing modes: Windows knows deny-all, deny-write, deny-read and
// deny-none as DOS does.  The DOS compatibility mode (0) has no Windows
// form; it is opened as deny-none, the nearest mode that shuts no other
// program out.  The program asks for it only under DOS 2, which this host
// never reports.
#include <string>

#include "platform/native/handle_table.h"
#include "platform/win32/backend.h"
#include "platform/win32/cp437.h"

namespace panelset::win32 {
namespace {

// A standard handle that the process was started without is null.
struct HandleSlot {
    HANDLE File = INVALID_HANDLE_VALUE;
    bool Owned = false;
    bool Writable = false;
    bool InUse() const { return File != INVALID_HANDLE_VALUE && File != nullptr; }
};

native::HandleTable<HandleSlot> Handles = [] {
    native::HandleTable<HandleSlot> table;
    table.Slots[0] = {GetStdHandle(STD_INPUT_HANDLE), false};
    table.Slots[1] = {GetStdHandle(STD_OUTPUT_HANDLE), false};
    table.Slots[2] = {GetStdHandle(STD_ERROR_HANDLE), false};
    return table;
}();

uint16_t StoreHandle(HANDLE file, bool writable, uint16_t* handle) {
    const uint16_t result = Handles.Store({file, true, writable}, handle);
    if (result != DosSuccess) ::CloseHandle(file);
    return result;
}

bool AccessFromMode(uint8_t mode, DWORD* access) {
    switch (mode & 7) {
    case AccessRead: *access = GENERIC_READ; return true;
    case AccessWrite: *access = GENERIC_WRITE; return true;
    case AccessReadWrite: *access = GENERIC_READ | GENERIC_WRITE; return true;
    default: return false;
    }
}

bool SharingFromMode(uint8_t mode, DWORD* sharing) {
    switch ((mode >> 4) & 7) {
    case 0:                                                              // compatibility
    case 4: *sharing = FILE_SHARE_READ | FILE_SHARE_WRITE; return true;  // deny none
    case 1: *sharing = 0; return true;                                   // deny all
    case 2: *sharing = FILE_SHARE_READ; return true;                     // deny write
    case 3: *sharing = FILE_SHARE_WRITE; return true;                    // deny read
    default: return false;
    }
}

bool IsDirectory(const std::wstring& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RefusedDirectory = false;

HANDLE OpenName(const std::wstring& name, DWORD access, DWORD sharing, DWORD disposition, DWORD flags,
                uint16_t* error) {
    // The open looks the name up; only a refused one asks what the name is.
    RefusedDirectory = false;
    const HANDLE file = CreateFileW(name.c_str(), access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL | flags,
                                    nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD refusal = GetLastError();
    RefusedDirectory = IsDirectory(name);
    *error = RefusedDirectory ? uint16_t{DosAccessDenied} : FailedCall(refusal);
    return INVALID_HANDLE_VALUE;
}

uint16_t OpenHost(const char* nameZ, DWORD access, DWORD sharing, DWORD disposition, uint16_t* handle) {
    uint16_t error = DosSuccess;
    const HANDLE file = OpenName(Cp437NameToWide(nameZ), access, sharing, disposition, 0, &error);
    if (file == INVALID_HANDLE_VALUE) return error;
    return StoreHandle(file, (access & GENERIC_WRITE) != 0, handle);
}

bool LinkRefused = false;

bool IsReparsePoint(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The name the system resolved an open handle to ("\\\\?\\C:\\BBS\\PANELSET.ERR"),
// "" where it cannot tell: Windows XP lacks the call.
std::wstring FinalPathOf(HANDLE file) {
    using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
    static const auto call = reinterpret_cast<FinalPathCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
    if (!call || file == INVALID_HANDLE_VALUE) return {};
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = call(file, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length >= path.size()) {
        path.resize(length + 1);
        length = call(file, path.data(), static_cast<DWORD>(path.size()), 0);
    }
    path.resize(length < path.size() ? length : 0);
    return path;
}

bool SameLetters(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'a' && x <= L'z') x = static_cast<wchar_t>(x - L'a' + L'A');
        if (y >= L'a' && y <= L'z') y = static_cast<wchar_t>(y - L'a' + L'A');
        if (x != y) return false;
    }
    return true;
}

// Whether the open handle holds a file other than the one of that name in
// its folder: the name is a link that the open followed.  Wine shows a
// Unix symbolic link as the file it points to, attributes and all; only
// the resolved name tells.
bool ReachedThroughLink(HANDLE file, const std::wstring& name) {
    const std::wstring reached = FinalPathOf(file);
    if (reached.empty()) return false;
    std::wstring full(MAX_PATH * 4, L'\0');
    LPWSTR last = nullptr;
    const DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), &last);
    if (length == 0 || length >= full.size() || !last) return false;
    const std::wstring lastName(last);
    const std::wstring folderName(full.data(), static_cast<size_t>(last - full.data()));
    const HANDLE folder = CreateFileW(folderName.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    std::wstring expected = FinalPathOf(folder);
    if (folder != INVALID_HANDLE_VALUE) ::CloseHandle(folder);
    if (expected.empty()) return false;
    if (expected.back() != L'\\') expected += L'\\';
    return !SameLetters(reached, expected + lastName);
}

// The error log lies in a folder that door programs and node users may
// write to: a symbolic link (or another reparse point) put in its place
// must not have the entry written to, or a file created at, wherever it
// points.  Where Windows shows the link, FILE_FLAG_OPEN_REPARSE_POINT opens
// the link itself and its attributes tell; where it does not (wine), the
// log is made with create-new, which never follows a link, and an open
// file is checked by the name it resolved to.
// The error log may have a name of the user's own (--log, the settings
// file) in place of PANELSET.ERR.
uint16_t OpenErrorLog(const char* nameZ, DWORD access, DWORD disposition, uint16_t* handle) {
    const wchar_t* instead = ErrorLogInstead();
    const std::wstring name = instead ? std::wstring(instead) : Cp437NameToWide(nameZ);
    LinkRefused = IsReparsePoint(GetFileAttributesW(name.c_str()));
    if (LinkRefused) return DosAccessDenied;
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    uint16_t error = DosSuccess;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (disposition == OPEN_ALWAYS) {
        file = OpenName(name, access, sharing, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, &error);
        if (file == INVALID_HANDLE_VALUE && error == DosFileNotFound) {
            file = OpenName(name, access, sharing, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, &error);
            // Not there to open, and there all the same to create: a link
            // to nothing (or another run's log, made just now).
            if (file == INVALID_HANDLE_VALUE && error == DosFileExists)
                file = OpenName(name, access, sharing, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, &error);
            LinkRefused = file == INVALID_HANDLE_VALUE && error == DosFileNotFound;
            if (LinkRefused) return DosAccessDenied;
        }
    } else {
        file = OpenName(name, access, sharing, disposition, FILE_FLAG_OPEN_REPARSE_POINT, &error);
    }
    if (file == INVALID_HANDLE_VALUE) return error;
    BY_HANDLE_FILE_INFORMATION opened;
    LinkRefused = (GetFileInformationByHandle(file, &opened) && IsReparsePoint(opened.dwFileAttributes)) ||
                  ReachedThroughLink(file, name);
    if (LinkRefused) {
        ::CloseHandle(file);
        return DosAccessDenied;
    }
    return StoreHandle(file, (access & GENERIC_WRITE) != 0, handle);
}

bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

// Ends of input that a read reports as a count of 0, as DOS does.
bool IsEndOfInput(DWORD error) { return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE; }

}  // namespace

HANDLE HostHandleOf(uint16_t handle) {
    const HandleSlot* slot = Handles.Find(handle);
    return slot ? slot->File : INVALID_HANDLE_VALUE;
}

bool HandleIsWritable(uint16_t handle) {
    const HandleSlot* slot = Handles.Find(handle);
    return slot && slot->Writable;
}

uint16_t DosOpenFile(const char* nameZ, uint8_t mode, uint16_t* handle) {
    DWORD access;
    DWORD sharing;
    if (!AccessFromMode(mode, &access) || !SharingFromMode(mode, &sharing)) return DosInvalidAccessCode;
    return OpenHost(nameZ, access, sharing, OPEN_EXISTING, handle);
}

uint16_t DosCreateFile(const char* nameZ, uint16_t* handle) {
    return OpenErrorLog(nameZ, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, handle);
}

// Windows refuses an existing name with ERROR_FILE_EXISTS, DOS's own 80.
uint16_t DosCreateNewFile(const char* nameZ, uint16_t* handle) {
    return OpenErrorLog(nameZ, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, handle);
}

// Append access without write access: Windows puts each write at the end
// of the file as one piece, whoever else appends meanwhile.  Read access
// lets the core look at the end (a line cut short); a file the user may
// append to but not read is still appended to, without that look.
uint16_t DosOpenForAppending(const char* nameZ, uint16_t* handle) {
    const uint16_t error = OpenErrorLog(nameZ, FILE_READ_DATA | FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS, handle);
    if (error != DosAccessDenied || LinkRefused) return error;
    return OpenErrorLog(nameZ, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS, handle);
}

bool RefusedSymbolicLink() { return LinkRefused; }

std::string_view RefusedNotAFile() { return RefusedDirectory ? "a directory" : ""; }

// A file is told by its volume's serial number and its index there: the
// name is opened again, for no access, and the two compared.  What cannot
// be told counts as the same file.
bool DosNamesOpenFile(uint16_t handle, const char* nameZ) {
    const HANDLE file = HostHandleOf(handle);
    BY_HANDLE_FILE_INFORMATION open, named;
    if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &open)) return true;
    const HANDLE again = CreateFileW(Cp437NameToWide(nameZ).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (again == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    const bool told = GetFileInformationByHandle(again, &named) != 0;
    ::CloseHandle(again);
    return !told || (open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
                     open.nFileIndexHigh == named.nFileIndexHigh && open.nFileIndexLow == named.nFileIndexLow);
}

uint16_t DosCloseFile(uint16_t handle) {
    const HANDLE file = HostHandleOf(handle);
    if (file == INVALID_HANDLE_VALUE) return DosInvalidHandle;
    const bool owned = Handles.Release(handle).Owned;
    // The handle is gone even when closing reports an error.
    if (owned && !::CloseHandle(file)) return FailedCall(GetLastError());
    return DosSuccess;
}

uint16_t DosReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    const HANDLE file = HostHandleOf(handle);
    if (file == INVALID_HANDLE_VALUE) return DosInvalidHandle;
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint16_t total = 0;
    while (total < count) {
        DWORD got = 0;
        if (!::ReadFile(file, bytes + total, count - total, &got, nullptr)) {
            const DWORD error = GetLastError();
            if (IsEndOfInput(error)) break;
            return FailedCall(error);
        }
        if (got == 0) break;
        total = static_cast<uint16_t>(total + got);
    }
    *done = total;
    return DosSuccess;
}

uint16_t DosWriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    const HANDLE file = HostHandleOf(handle);
    if (file == INVALID_HANDLE_VALUE) return DosInvalidHandle;
    NoteRecordWrite(handle);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint16_t total = 0;
    while (total < count) {
        DWORD put = 0;
        if (!::WriteFile(file, bytes + total, count - total, &put, nullptr)) {
            const DWORD error = GetLastError();
            // A full disk is a short write that succeeds, as DOS reports it.
            if (IsDiskFull(error)) break;
            return FailedCall(error);
        }
        if (put == 0) break;
        total = static_cast<uint16_t>(total + put);
    }
    *done = total;
    return DosSuccess;
}

uint16_t DosSeekFile(uint16_t handle, uint8_t method, int32_t offset, uint32_t* position) {
    const HANDLE file = HostHandleOf(handle);
    if (file == INVALID_HANDLE_VALUE) return DosInvalidHandle;
    DWORD from;
    switch (method) {
    case SeekFromStart: from = FILE_BEGIN; break;
    case SeekFromCurrent: from = FILE_CURRENT; break;
    case SeekFromEnd: from = FILE_END; break;
    default: return DosInvalidFunction;
    }
    // DOS takes the offset from the start as unsigned: CX:DX reaches 4 GiB.
    LARGE_INTEGER distance;
    distance.QuadPart = method == SeekFromStart ? static_cast<LONGLONG>(static_cast<uint32_t>(offset))
                                                : static_cast<LONGLONG>(offset);
    LARGE_INTEGER reached;
    if (!SetFilePointerEx(file, distance, &reached, from)) return FailedCall(GetLastError());
    *position = static_cast<uint32_t>(reached.QuadPart);
    return DosSuccess;
}

}  // namespace panelset::win32
