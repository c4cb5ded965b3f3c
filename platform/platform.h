// The narrow interface between PANELSET's core and the machine it runs on.
//
// The core never talks to an operating system directly: every DOS function,
// every screen cell, the keyboard and the clock are reached through the one
// table below.  A backend (DOS, POSIX, Win32, or the in-memory fake used by
// the tests) fills the table; a wrapping layer may sit in between (the fault
// injector forwards to another table and fails chosen calls).
//
// File services mirror int 21h: each returns 0 on success or the DOS error
// code that DOS would return in AX with the carry flag set.  The rules built
// on top of them (ECode numbering, the critical-error trap, the PATH walk)
// live in the core's dos/ folder, written once for every backend.
#pragma once

#include <cstdint>
#include <string_view>

namespace panelset {

// DOS error codes, as int 21h reports them.
enum DosErrorCode : uint16_t {
    DosSuccess = 0,
    DosInvalidFunction = 1,
    DosFileNotFound = 2,
    DosPathNotFound = 3,
    DosTooManyOpenFiles = 4,
    DosAccessDenied = 5,
    DosInvalidHandle = 6,
    DosInsufficientMemory = 8,
    DosInvalidAccessCode = 12,
    DosInvalidDrive = 15,
    DosNoMoreFiles = 18,
    DosWriteProtected = 19,  // also a read-only file system, on a host
    DosDriveNotReady = 21,
    DosUnknownMedia = 26,
    DosSharingViolation = 32,
    DosLockViolation = 33,
    DosFileExists = 80,
    DosDiskFull = 39,      // extended error: a write that found no room
    DosFailedByTrap = 83,  // a critical error that the trap answered with "fail"
    DosBrokenPipe = 109,   // extended error: the reader of a pipe has gone
};

// Critical-error (int 24h) numbers that a device error carries.
enum DeviceErrorNumber : uint8_t {
    DeviceWriteProtected = 0,
    DeviceUnknownUnit = 1,
    DeviceNotReady = 2,
    DeviceUnknownCommand = 3,
    DeviceCrcError = 4,
    DeviceBadRequest = 5,
    DeviceSeekError = 6,
    DeviceUnknownMedia = 7,
    DeviceSectorNotFound = 8,
    DeviceOutOfPaper = 9,
    DeviceWriteFault = 10,
    DeviceReadFault = 11,
    DeviceGeneralFailure = 12,
};

// DOS keeps an environment block within 32 KiB.
constexpr uint16_t EnvironmentLimit = 32768;

// Open modes: access in bits 0-2, sharing in bits 4-6, as int 21h 3Dh takes them.
enum OpenAccess : uint8_t { AccessRead = 0, AccessWrite = 1, AccessReadWrite = 2 };
enum OpenSharing : uint8_t { ShareCompatibility = 0, ShareDenyNone = 64 };

// Seek methods of int 21h 42h.
enum SeekMethod : uint8_t { SeekFromStart = 0, SeekFromCurrent = 1, SeekFromEnd = 2 };

// The DOS find area (disk transfer area of find first/next), 43 bytes.
struct FindArea {
    static constexpr int AttributeOffset = 21;
    static constexpr int SizeOffset = 26;
    static constexpr int NameOffset = 30;  // 13 bytes, NUL-terminated 8.3 name
    uint8_t Bytes[43];
};

// The longest line the core hands to WriteStandardOutput (a node of the
// JSON list with every text byte escaped).
constexpr uint16_t LongestStandardOutputLine = 512;

// Find attribute bits.
enum FindAttribute : uint16_t {
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrSystem = 4,
    AttrVolume = 8,
    AttrDirectory = 16,
    AttrArchive = 32,
};

struct ClockTime {
    uint8_t Hour, Minute, Second, Hundredths;
};
struct CalendarDate {
    uint16_t Year;
    uint8_t Month, Day;
};

// VideoFlags bits reported by QueryVideo.
enum VideoFlagBits : uint16_t { VideoColour = 128, VideoHercules = 64 };

// What became of one DOS call, as DOS gave it: the error code of a refusal
// (0 when it was not refused) and the device error number that the
// critical-error trap recorded meanwhile (a DeviceErrorNumber; 0 when none,
// and for DOS's "fail", 83, the error that the device reported).  This one
// value goes from the call to the failure's words and its log line; the
// ECode that the screen and the log show is made from it (state/failure.h)
// and never read back.
struct FileFailure {
    uint16_t DosError;
    uint8_t DeviceError;
};

// Why a run ends without an update, in the terms the core knows, handed to
// the host so that it can tell its user in words of its own.  Names are DOS
// names in code page 437; a view stays valid only during the call.
enum FailureKind : uint8_t {
    FailureKindFileCall = 1,    // a file call was refused: Call, DosName, Failure, Attempts, RetryHundredths
    FailureKindConfigNotFound,  // DosName is nowhere in the current directory or along PATH
    FailureKindMessage,         // the run stopped with Text; DosName is the file last opened, if any
    FailureKindTrapped,         // FailureNumber; DosName the text file in hand when it is a file failure
    FailureKindNotInitialised,  // node Number has no record in DosName, which holds RecordCount node records
    FailureKindUsage,           // the command line is unusable: Usage, Number, Switch, DosName, MatchCount
};

// The file service whose refusal ended the run.
enum FileCallKind : uint8_t {
    FileCallOpen = 1,
    FileCallRead,
    FileCallWrite,
    FileCallSeek,
    FileCallLock,
    FileCallClose,
    FileCallStandardOutput,  // a line of the node list to standard output; no DosName
    FileCallHelpOutput,      // the help page to standard output; no DosName
    FileCallVersionOutput,   // the version line to standard output; no DosName
};

// What made a command line unusable.
enum UsageProblem : uint8_t {
    UsageNoNodeSwitch = 1,  // no "/N=" at all
    UsageNoResponseFile,    // "@" and a name that matches MatchCount entries, not exactly one
    UsageNoNodeLine,        // the response file DosName has no line that holds "/N="
    UsageNodeOutOfRange,    // the node Number is outside 0-250
    UsageCodeOutOfRange,    // "/" Switch "=" gave Number, outside 0-6
    UsageNoNodeNumber,      // "/N=" is followed by no digit
    UsageNoDigit,           // "/" Switch "=" is followed by Value, which is not blank and holds no digit
    // The host's own command line (GetArgument); Option is the option as
    // the table spells it, or the argument itself where it is no option.
    UsageBadNumber,             // Option's Value is no whole number from 0 to Number
    UsageUnknownOption,         // Option is in no table
    UsageMissingValue,          // Option is the last argument and needs a value
    UsageValueNotTaken,         // Option takes no value but was given Value
    UsageNoNodeOption,          // an update without --node
    UsageMixedSwitches,         // Value is a DOS-style switch among options
    UsageOptionAmongSwitches,   // Option, given as Value, among DOS-style switches
    UsageStrayArgument,         // Value is an argument that no option takes
    UsageListWithUpdate,        // --list with Option, which changes a node
    UsageFormatWithoutList,     // Option, a list format, without --list
    UsageWatchWithoutList,      // --watch without --list
    UsageIntervalWithoutWatch,  // --interval without --watch
    UsageBadInterval,           // --interval's Value is no number of seconds from 0.01 to Number
    UsageCannotWatch,           // --watch on a host that cannot watch a file
    UsageWhereWithOthers,       // --where with Option, which asks for a run of another kind
    UsageBadNodeList,           // Option's Value is no list of node numbers and ranges from 0 to Number
    UsageAllWithNode,           // --all beside --node
    UsageAllWithoutChange,      // --all and nothing to change
    UsageTooManyArguments,      // more than Number arguments
    UsageDashAmongLetters,      // Value holds a "-" among its short option letters
};

struct FailureFacts {
    uint8_t Kind;   // FailureKind
    uint8_t Call;   // FileCallKind, for FailureKindFileCall
    uint8_t Usage;  // UsageProblem, for FailureKindUsage
    char Switch;
    std::string_view DosName;
    std::string_view Text;
    std::string_view Option, Value;  // for the host's own command line; Value in code page 437
    FileFailure Failure;             // of the file call, for FailureKindFileCall
    int16_t FailureNumber;
    int32_t Number;
    uint16_t RecordCount;
    uint16_t MatchCount;
    uint16_t Attempts;         // calls made before giving up, the first included
    uint32_t RetryHundredths;  // from the first refusal to the last
    // A run for several nodes (the host's --node 1-8,12 or --all): the node
    // the failure met, and those updated before it as numbers and ranges
    // ("0-99"), empty when none was.
    bool ForSeveralNodes;
    int16_t NodeInHand;
    std::string_view NodesUpdated;
};

// The error log's name, in the current directory.
constexpr std::string_view ErrorLogDosName = "PANELSET.ERR";

// Where the fatal path's PANELSET.ERR entry went: DosName is the log's name
// as the program opened it (in the current directory); when it could not be
// written, FailureNumber is the failure that stopped it and Failure what DOS
// said of the call behind it, if any.
struct ErrorLogFacts {
    bool Written;
    std::string_view DosName;
    int16_t FailureNumber;
    FileFailure Failure;
};

// A host name given on the host's own command line: argument Index, from
// byte Offset on (after "--bbs=" or "-C"), to be read as the host spells
// it rather than in code page 437.
struct HostNameArgument {
    bool Given;
    uint16_t Index;
    uint16_t Offset;
};

// What the host's own command line says of the host's settings.
struct HostSetup {
    HostNameArgument Bbs;  // the folder to run in, as if started there
    HostNameArgument Log;  // where the error log's entries go
    bool Quiet;            // --quiet: nothing drawn, a failure only its line
};

struct PlatformOps {
    // ---- DOS services (int 21h) ----
    void (*GetDosVersion)(uint8_t* major, uint8_t* minor);                    // 30h
    uint16_t (*OpenFile)(const char* nameZ, uint8_t mode, uint16_t* handle);  // 3Dh
    uint16_t (*CreateFile)(const char* nameZ, uint16_t* handle);              // 3Ch, normal file
    // Creates a normal file only where there is none: DosFileExists, and the
    // file there untouched, otherwise.  DOS 3 and later (5Bh).
    uint16_t (*CreateNewFile)(const char* nameZ, uint16_t* handle);
    // Opens a file for writing at its end, creating it when it does not
    // exist, so that each write lands whole at the end even while other
    // programs append to it (the error log); for reading too where it may
    // be read, so that the core can look at how it ends.  DOS has no such open and
    // returns DosInvalidFunction: the core appends under a lock instead.
    uint16_t (*OpenForAppending)(const char* nameZ, uint16_t* handle);
    uint16_t (*CloseFile)(uint16_t handle);                                                      // 3Eh
    uint16_t (*ReadFile)(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);         // 3Fh
    uint16_t (*WriteFile)(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);  // 40h
    uint16_t (*SeekFile)(uint16_t handle, uint8_t method, int32_t offset, uint32_t* position);   // 42h
    // Lock (lock = true) or unlock a byte range, int 21h 5Ch.  Backends
    // without locks return DosInvalidFunction, as DOS without SHARE does.
    uint16_t (*LockRegion)(uint16_t handle, uint32_t offset, uint32_t length, bool lock);
    // Whether `nameZ` still names the file open on `handle`: false once
    // another file was put in its place (a host tool that writes a new copy
    // and renames it over the old one) or the file was removed.  True when
    // it cannot be told; DOS always answers true.
    bool (*NamesOpenFile)(uint16_t handle, const char* nameZ);
    uint8_t (*GetCurrentDrive)();  // 19h, 0 = A
    // Current directory of a drive (0 = default, 1 = A): no drive, no leading
    // backslash, NUL-terminated, at most 64 bytes with the NUL.       47h
    uint16_t (*GetCurrentDirectory)(uint8_t drive, char* directory64);
    void (*SetTransferArea)(FindArea* area);                           // 1Ah
    uint16_t (*FindFirst)(const char* patternZ, uint16_t attributes);  // 4Eh
    uint16_t (*FindNext)();                                            // 4Fh
    // Byte `offset` of the environment block (name=value strings, NUL after
    // each, an empty string at the end).  Offsets past the block read 0;
    // none from EnvironmentLimit on is asked for.
    uint8_t (*EnvironmentByte)(uint16_t offset);

    // ---- critical-error trap (int 24h, vectors via 35h/25h) ----
    // Install diverts critical errors to the trap and clears the pending
    // number; while installed a critical error fails the DOS call (AL = 3)
    // and records its device error number.
    void (*InstallDeviceTrap)();
    void (*RemoveDeviceTrap)();
    uint8_t (*PendingDeviceError)();  // 0 when none was recorded

    // ---- process ----
    // The raw command tail: the bytes after the program name, up to (not
    // including) the first CR or NUL, in code page 437.  Returns its length;
    // a tail longer than `capacity` reports its full length but copies only
    // `capacity` bytes.
    uint16_t (*GetCommandTail)(uint8_t* buffer, uint16_t capacity);
    // Never returns.
    void (*ExitProcess)(uint8_t code);

    // ---- text screen: 80 columns, cells of (code page 437 byte, PC attribute) ----
    void (*PutCell)(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute);  // 1-based
    // Rows top..bottom move up by one; the bottom row becomes blanks in `attribute`.
    void (*ScrollUp)(uint8_t top, uint8_t bottom, uint8_t attribute);
    void (*SetCursor)(uint8_t row, uint8_t column);
    // Number of text rows (below 2 when it cannot be told) and VideoFlagBits.
    void (*QueryVideo)(int16_t* rows, uint16_t* flags);

    // ---- keyboard and clock ----
    bool (*KeyPressed)();      // does not wait; a key that is reported is removed
    bool (*PauseIsWatched)();  // false when nobody can see the screen a pause waits on
    void (*Idle)();            // give the processor away briefly between clock samples
    void (*GetTime)(ClockTime* time);
    void (*GetDate)(CalendarDate* date);

    // ---- standard output ----
    // Writes one line of code page 437 text (no line end; the backend adds
    // its own) to standard output, as a file or a pipe gets it: int 21h 40h
    // on handle 1 under DOS.  0 when the whole line was written (or taken
    // for a later flush), else a DOS error code (DosDiskFull when it was cut
    // short).  From the first call on, standard output belongs to these
    // lines: whatever else a backend would print there of its own (the text
    // page of a run without a terminal) goes to standard error instead.
    uint16_t (*WriteStandardOutput)(const uint8_t* line, uint16_t length);
    // A backend may hold the lines that WriteStandardOutput took and deliver
    // them together; this delivers whatever it still holds.  0 when all of
    // it went out, else a DOS error code as for a line (what could not be
    // delivered is dropped).  The list is not written until this succeeded.
    uint16_t (*FlushStandardOutput)();

    // ---- the host's own words for a failed run ----
    // Called at most once a run, before the end, when the run will not end
    // with an update (a fatal error, a node the host has not set up, an
    // unusable non-empty command line).  DOS says nothing beyond its screen.
    void (*ExplainFailure)(const FailureFacts* facts);
    // After ExplainFailure, once the fatal path has written its entry in
    // PANELSET.ERR or failed to: at most once a run.
    void (*ExplainErrorLog)(const ErrorLogFacts* facts);

    // ---- the host's own command line ----
    // Null under DOS, whose only command line is its tail.  Argument
    // `index` (0 is the first after the program's name) in code page 437,
    // from its character `from` on: false past the last argument.
    // `length` gets the count of its characters from `from` to its end, of
    // which at most `capacity` are copied, and `replaced` the number of the
    // copied ones that code page 437 lacks, each stored as "?".
    bool (*GetArgument)(uint32_t index, uint32_t from, uint8_t* buffer, uint16_t capacity, uint32_t* length,
                        uint16_t* replaced);
    // The host's own paragraph of the help page (HostTextKind): ASCII
    // lines, each ended by a line feed.
    std::string_view (*HostText)(uint8_t kind);
    // One line on standard error, after the screen like the failure line:
    // `count` characters of the text given for `option` are stored as "?".
    void (*NoteReplacedCharacters)(std::string_view option, uint16_t count);
    // The host's own command line is in force, before it is read: from
    // here on a failure off every terminal is told in its one line.  Null
    // where a host has no such line.
    void (*OwnCommandLineChosen)();
    // Once the host's own command line has been read: the host takes its
    // settings (a settings file, the BBS folder to run in, the error log's
    // place) before anything is looked for.  It ends the run itself, with
    // exit code 2 and its line on standard error, when one cannot be used.
    // Null where a host has no settings of its own.
    void (*SetUpHost)(const HostSetup* setup);
    // --where: one line each on standard output for where a file of the
    // run is and where its name came from.  WhereSettings: the settings
    // file, the BBS folder, the drive table and the error log;
    // WhereMakewild and WhereNodeInfo: the file that DosName names
    // (`alongPath`: MAKEWILD.DAT was found in a folder of PATH).  0, or the
    // DOS error code of a write that failed.
    uint16_t (*TellWhere)(uint8_t item, std::string_view dosName, bool alongPath);

    // ---- memory ----
    // Room for the whole of NODEINFO.DAT at once, at least `size` bytes, where
    // the host has the memory; null where it has not (DOS, or no entry at
    // all), and the node list then reads it a node at a time.
    uint8_t* (*NodeFileArea)(uint32_t size);

    // ---- watching NODEINFO.DAT (the hosts' --watch; null under DOS) ----
    // Part of a line of code page 437 text to standard output: the line
    // goes on with the next piece and ends with the next WriteStandardOutput.
    // For a line longer than one call can take.  0 or a DOS error code.
    uint16_t (*WriteStandardOutputPiece)(const uint8_t* piece, uint16_t length);
    // The date and time in Coordinated Universal Time.
    void (*GetUniversalTime)(CalendarDate* date, ClockTime* time);
    // Watches the file `nameZ`, just opened, from now on (again after it
    // was opened anew): every `intervalHundredths` when it is not 0, else
    // by the host's notice of a change where it has one that sees every
    // writer, and a look each second where it has none.  From the first
    // call on, the ending signals (Ctrl-C) are held until AwaitChange, so
    // that a line in hand is finished first.  The words of the method in
    // use, for the user.
    std::string_view (*WatchFile)(const char* nameZ, uint32_t intervalHundredths);
    // Waits, using no processor, until the watched file may have changed or
    // the interval is up (WatchLook), or the run is asked to end: an ending
    // signal, or on a terminal the key q, Ctrl-C or Ctrl-D (WatchStop).
    uint8_t (*AwaitChange)();
};

enum WhereItem : uint8_t { WhereSettings = 1, WhereMakewild, WhereNodeInfo };
enum WatchEvent : uint8_t { WatchLook = 1, WatchStop };

enum HostTextKind : uint8_t {
    HostTextDrives = 1,  // how the DOS names in MAKEWILD.DAT reach the host's files
    HostTextManual,      // where the manual is
};

// The table in force, defined by the core.  A backend sets it before
// calling RunPanelset.
extern const PlatformOps* Platform;

// The core's entry point: one run of PANELSET.  Never returns.
void RunPanelset();
// The same with the host's own command line beside the DOS-style one
// (a table with GetArgument, HostText and NoteReplacedCharacters).
void RunPanelsetOnHost();

}  // namespace panelset
