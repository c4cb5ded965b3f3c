// DOS find first / find next over FindFirstFileW.
//
// Windows matches the pattern itself, against the long name and the short
// name of each entry.  It differs from DOS in a few corners: a "*" matches
// across the dot and characters after a "*" still count (DOS fills the rest
// of the name or extension with "?"), and a pattern can match an entry
// through its short name alone (*.DAT finds NAME.DATA by NAME~1.DAT).
// Entries are reported by their short name where they have one, so the
// name DOS sees does match the pattern.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/native/dos_answers.h"
#include "platform/win32/backend.h"
#include "platform/win32/cp437.h"

namespace panelset::win32 {
namespace {

constexpr uint16_t MaskedAttributes = AttrHidden | AttrSystem | AttrDirectory;
constexpr size_t DosNameMax = 12;

FindArea* TransferArea = nullptr;
HANDLE Search = INVALID_HANDLE_VALUE;
uint16_t SearchAttributes = 0;

void EndSearch() {
    if (Search != INVALID_HANDLE_VALUE) FindClose(Search);
    Search = INVALID_HANDLE_VALUE;
}

uint8_t DosAttributes(const WIN32_FIND_DATAW& entry) { return static_cast<uint8_t>(entry.dwFileAttributes & 0x3F); }

bool Wanted(const WIN32_FIND_DATAW& entry) {
    return (DosAttributes(entry) & MaskedAttributes & ~SearchAttributes) == 0;
}

std::string DosNameOf(const WIN32_FIND_DATAW& entry) {
    const wchar_t* name = entry.cAlternateFileName[0] != L'\0' ? entry.cAlternateFileName : entry.cFileName;
    std::string dosName = UpperCaseAscii(WideToCp437(name));
    if (dosName.size() > DosNameMax) dosName.resize(DosNameMax);
    return dosName;
}

void FillFindArea(FindArea& area, const WIN32_FIND_DATAW& entry) {
    FILETIME local;
    WORD date = 0;
    WORD time = 0;
    if (!FileTimeToLocalFileTime(&entry.ftLastWriteTime, &local) || !FileTimeToDosDateTime(&local, &date, &time)) {
        date = 0;
        time = 0;
    }
    const uint32_t size = entry.nFileSizeHigh != 0 ? UINT32_MAX : entry.nFileSizeLow;
    native::FillFindArea(area, DosAttributes(entry), time, date, size, DosNameOf(entry));
}

uint16_t Report(const WIN32_FIND_DATAW& entry) {
    if (TransferArea) FillFindArea(*TransferArea, entry);
    return DosSuccess;
}

// The next entry that the mask lets through, starting with `entry`.
uint16_t ReportFrom(WIN32_FIND_DATAW& entry) {
    for (;;) {
        if (Wanted(entry)) return Report(entry);
        if (!FindNextFileW(Search, &entry)) {
            EndSearch();
            return DosNoMoreFiles;
        }
    }
}

uint16_t FirstFailure(DWORD error) {
    // No match at all is "no more files", as DOS 3 and later report it.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return DosNoMoreFiles;
    return FailedCall(error);
}

}  // namespace

void SetTransferArea(FindArea* area) { TransferArea = area; }

uint16_t FindFirst(const char* patternZ, uint16_t attributes) {
    EndSearch();
    SearchAttributes = attributes;
    const std::wstring pattern = Cp437NameToWide(patternZ);
    // A name ending in a separator names no entry under DOS; Windows would
    // take it for the directory itself.
    if (pattern.empty() || pattern.back() == L'\\' || pattern.back() == L'/') return DosPathNotFound;
    WIN32_FIND_DATAW entry;
    Search = FindFirstFileW(pattern.c_str(), &entry);
    if (Search == INVALID_HANDLE_VALUE) return FirstFailure(GetLastError());
    return ReportFrom(entry);
}

uint16_t FindNext() {
    if (Search == INVALID_HANDLE_VALUE) return DosNoMoreFiles;
    WIN32_FIND_DATAW entry;
    if (!FindNextFileW(Search, &entry)) {
        EndSearch();
        return DosNoMoreFiles;
    }
    return ReportFrom(entry);
}

}  // namespace panelset::win32
