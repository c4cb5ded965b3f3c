// mkzip: writes a ZIP archive that the DOS-era unzip tools read: stored
// members, CRC-32, DOS date and time stamps, made by MS-DOS, version needed
// 1.0, no extra fields, no data descriptors, no zip64, no UTF-8 names.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char* const HelpText =
    "Usage: mkzip OUTPUT.ZIP [--dos-names] [--text] NAME=FILE ...\n"
    "\n"
    "Writes OUTPUT.ZIP with one stored member per NAME=FILE, in order.\n"
    "  --text       the members that follow are text: line feeds become\n"
    "               CR LF, and a byte outside ASCII or a line over 79 columns\n"
    "               is refused; --binary switches back\n"
    "  --dos-names  every NAME must be an upper-case DOS 8.3 name\n"
    "Members are stamped with SOURCE_DATE_EPOCH (as UTC) when it is set, else\n"
    "with the file's own modification time in local time, as DOS keeps it.\n";

using Bytes = std::vector<uint8_t>;

// main fills in everything but LocalOffset, which WriteArchive sets while it lays out the archive.
// Data holds the bytes as stored, after any text conversion.
struct Member {
    std::string Name;
    Bytes Data;
    bool Text = false;
    uint16_t DosTime = 0, DosDate = 0;
    uint32_t Crc = 0, LocalOffset = 0;
};

// The bitwise, table-free form of the CRC that ZIP uses, taking the lowest bit first. Empty data
// gives 0.
uint32_t Crc32(const Bytes& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : data) {
        crc ^= byte;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// ZIP numbers are little-endian, and bits above the sixteenth are dropped. Through Put32,
// 0x04034B50 becomes 50 4B 03 04, the familiar "PK" signature.
void Put16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(Bytes& out, uint32_t value) {
    Put16(out, value & 0xFFFFu);
    Put16(out, value >> 16);
}

// Being noreturn, it lets callers carry on as if the check had passed, without a result to test.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "mkzip: %s\n", message.c_str());
    std::exit(1);
}

bool IsNamePart(const std::string& part, size_t most) {
    if (part.empty() || part.size() > most) return false;
    for (char c : part) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("_-!#$%&'()@^{}~", c);
        if (!allowed) return false;
    }
    return true;
}

// Splits at the first dot. "A.B.C" fails because its extension would contain a dot, and ".TXT"
// because its base is empty, while "README." passes.
bool IsDosName(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return IsNamePart(name, 8);
    const std::string extension = name.substr(dot + 1);
    return IsNamePart(name.substr(0, dot), 8) && (extension.empty() || IsNamePart(extension, 3));
}

// DOS keeps the time of day and the date in two words: hours, minutes,
// seconds / 2 and year - 1980, month, day.  Dates outside what the words
// hold (1980 to 2107) are clamped to their ends.
void StampMember(Member& member, time_t when, bool universal) {
    std::tm parts{};
    // UTC makes the stamp independent of the machine's time zone, so a fixed epoch gives the same
    // bytes anywhere.
    if (universal) gmtime_r(&when, &parts);
    else localtime_r(&when, &parts);
    const int year = parts.tm_year + 1900;
    if (year < 1980) {
        member.DosTime = 0;
        // Month and day count from 1, so the lowest date is 1 January 1980, not a zero word.
        member.DosDate = 1 << 5 | 1;
        return;
    }
    if (year > 2107) {
        // 29 stands for 58 seconds: the last stamp is 23:59:58 on 31 December 2107.
        member.DosTime = 23 << 11 | 59 << 5 | 29;
        member.DosDate = 127 << 9 | 12 << 5 | 31;
        return;
    }
    // Seconds have five bits and lose their odd unit: 13:45:31 becomes 13 << 11 | 45 << 5 | 15 =
    // 0x6DAF.
    member.DosTime = static_cast<uint16_t>(parts.tm_hour << 11 | parts.tm_min << 5 | parts.tm_sec / 2);
    // tm_mon starts at 0, hence the + 1. 5 March 2024 becomes 44 << 9 | 3 << 5 | 5 = 0x5865.
    member.DosDate = static_cast<uint16_t>((year - 1980) << 9 | (parts.tm_mon + 1) << 5 | parts.tm_mday);
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path + ": " + std::strerror(errno));
    // Stream buffer iterators take the bytes raw; formatted input would skip white space.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Line feeds become CR LF; a text member holds ASCII only, lines of at most
// 79 columns, and ends with a line end.
Bytes AsDosText(const Bytes& source, const std::string& path) {
    Bytes out;
    int line = 1;
    size_t column = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        const uint8_t byte = source[i];
        // Dropping carriage returns keeps a source that already has CR LF from getting CR CR LF.
        if (byte == '\r') continue;
        if (byte == '\n') {
            out.push_back('\r');
            out.push_back('\n');
            ++line;
            column = 0;
            continue;
        }
        // Tabs are refused here as well, since 9 is below 32.
        if (byte < 32 || byte > 126) Fail(path + ":" + std::to_string(line) + ": not a printable ASCII byte");
        if (++column > 79) Fail(path + ":" + std::to_string(line) + ": longer than 79 columns");
        out.push_back(byte);
    }
    // A non-zero column means that bytes followed the last line feed. An empty source passes and
    // gives an empty member.
    if (column != 0) Fail(path + ": the last line has no line end");
    return out;
}

// Builds the archive in memory: each local header with its data, then the central directory, then
// the end record. One member A.TXT of 10 bytes takes 30 + 5 + 10 = 45 bytes, its directory entry
// 46 + 5 = 51 and the end record 22.
void WriteArchive(const std::string& output, std::vector<Member>& members) {
    Bytes archive;
    for (Member& member : members) {
        // Taken before the header is appended, because the directory entry must point to the
        // header's first byte.
        member.LocalOffset = static_cast<uint32_t>(archive.size());
        Put32(archive, 0x04034B50u);
        Put16(archive, 10);  // version needed: 1.0, a stored member
        Put16(archive, 0);   // no flags: no data descriptor, no UTF-8 name
        Put16(archive, 0);   // stored
        Put16(archive, member.DosTime);
        Put16(archive, member.DosDate);
        Put32(archive, member.Crc);
        // Compressed and uncompressed size are the same for a stored member.
        Put32(archive, static_cast<uint32_t>(member.Data.size()));
        Put32(archive, static_cast<uint32_t>(member.Data.size()));
        Put16(archive, static_cast<uint32_t>(member.Name.size()));
        Put16(archive, 0);  // no extra field
        archive.insert(archive.end(), member.Name.begin(), member.Name.end());
        archive.insert(archive.end(), member.Data.begin(), member.Data.end());
    }
    const auto directoryOffset = static_cast<uint32_t>(archive.size());
    for (const Member& member : members) {
        Put32(archive, 0x02014B50u);
        Put16(archive, 20);  // made by MS-DOS (high byte 0), format 2.0
        Put16(archive, 10);
        Put16(archive, 0);
        Put16(archive, 0);
        Put16(archive, member.DosTime);
        Put16(archive, member.DosDate);
        Put32(archive, member.Crc);
        Put32(archive, static_cast<uint32_t>(member.Data.size()));
        Put32(archive, static_cast<uint32_t>(member.Data.size()));
        Put16(archive, static_cast<uint32_t>(member.Name.size()));
        Put16(archive, 0);                    // extra field
        Put16(archive, 0);                    // comment
        Put16(archive, 0);                    // disk number
        Put16(archive, member.Text ? 1 : 0);  // internal attributes: text
        Put32(archive, 0x20);                 // DOS attributes: archive
        Put32(archive, member.LocalOffset);
        archive.insert(archive.end(), member.Name.begin(), member.Name.end());
    }
    // Must be taken before the end record is appended, or that record would count as part of the
    // directory.
    const auto directorySize = static_cast<uint32_t>(archive.size()) - directoryOffset;
    Put32(archive, 0x06054B50u);
    // Both disk numbers are 0, and the member count appears twice: for this disk and for the whole
    // archive.
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<uint32_t>(members.size()));
    Put16(archive, static_cast<uint32_t>(members.size()));
    Put32(archive, directorySize);
    Put32(archive, directoryOffset);
    Put16(archive, 0);

    // Writing beside the target and renaming at the end leaves an existing archive untouched when
    // the write fails.
    const std::string temporary = output + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
        // A failed open or write leaves the stream in a failed state, so this one test catches
        // those too. The enclosing block closes the file before the rename.
        if (!out.flush()) Fail("cannot write " + temporary + ": " + std::strerror(errno));
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0)
        Fail("cannot write " + output + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
    // Help is recognised only as the first argument, which is otherwise the output name. Missing
    // arguments exit with 2, while Fail exits with 1.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs(HelpText, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    // These switches act by position: each affects only the members after it, so names before
    // --dos-names are not checked.
    bool text = false, dosNames = false;
    std::vector<Member> members;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--text") {
            text = true;
            continue;
        }
        if (argument == "--binary") {
            text = false;
            continue;
        }
        if (argument == "--dos-names") {
            dosNames = true;
            continue;
        }
        // The first equals sign splits the argument, so a path may contain more of them: A=b=c
        // stores b=c under the name A.
        const size_t equals = argument.find('=');
        if (equals == std::string::npos || equals == 0) Fail("expected NAME=FILE, got " + argument);
        Member member;
        member.Name = argument.substr(0, equals);
        const std::string path = argument.substr(equals + 1);
        if (dosNames && !IsDosName(member.Name)) Fail(member.Name + " is not an upper-case DOS 8.3 name");
        for (const Member& earlier : members)
            if (earlier.Name == member.Name) Fail(member.Name + " is given twice");
        const Bytes source = ReadFile(path);
        member.Text = text;
        member.Data = text ? AsDosText(source, path) : source;
        // The sum must cover the converted bytes, since those are what the archive stores.
        member.Crc = Crc32(member.Data);
        struct stat info {};
        // The file must pass stat even when the epoch supplies the time.
        if (stat(path.c_str(), &info) != 0) Fail("cannot stat " + path);
        if (epoch) StampMember(member, static_cast<time_t>(std::strtoll(epoch, nullptr, 10)), true);
        else StampMember(member, info.st_mtime, false);
        members.push_back(std::move(member));
    }
    if (members.empty()) Fail("no members given");
    WriteArchive(argv[1], members);
    return 0;
}
