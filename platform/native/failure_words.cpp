#include "platform/native/failure_words.h"

#include "dos/location_service.h"
#include "platform/native/charset.h"
#include "state/failure.h"

namespace panelset::native {
namespace {

// DOS text as the PC would show it, in the reader's set: a control byte
// comes out as its glyph or a stand-in, never as a control code.
std::string DosText(std::string_view cp437, const HostNaming& naming) {
    std::string out;
    for (char c : cp437) AppendCp437In(out, static_cast<uint8_t>(c), naming.DosCharset);
    return out;
}

// The failure numbers of the program's own text, text-file and number
// operations, and what each means.
std::string_view TrappedMeaning(int16_t number) {
    switch (number) {
    case FailureOverflow: return "a number on the command line is too large for its field";
    case FailureOutOfMemory: return "out of memory";
    case FailureOutOfTextSpace: return "out of text space: a text would grow past 255 characters";
    case FailureFileNotFound: return "file not found";
    case FailureDeviceIo: return "device input/output error";
    case FailureDiskFull: return "disk full";
    case FailureReadPastEnd: return "read past the end of the file";
    case FailureBadFileName: return "bad file name";
    case FailureTooManyFiles: return "too many files open";
    case FailureDeviceUnavailable: return "device unavailable (no such drive)";
    case FailurePermissionDenied:
        return "permission denied: the disk is write-protected, or another program holds the file";
    case FailureDiskNotReady: return "disk not ready";
    case FailureDiskMedia: return "the disk's media type is not recognised";
    case FailureAccessError: return "access refused";
    case FailurePathNotFound: return "path not found";
    default: return {};
    }
}

// The critical-error numbers a device reports.
std::string_view DeviceMeaning(int number) {
    switch (number) {
    case DeviceWriteProtected: return "the disk is write-protected";
    case DeviceUnknownUnit: return "unknown unit";
    case DeviceNotReady: return "drive not ready";
    case DeviceUnknownCommand: return "unknown command";
    case DeviceCrcError: return "data error (bad CRC)";
    case DeviceBadRequest: return "bad request";
    case DeviceSeekError: return "seek error";
    case DeviceUnknownMedia: return "unknown media type";
    case DeviceSectorNotFound: return "sector not found";
    case DeviceOutOfPaper: return "out of paper";
    case DeviceWriteFault: return "write fault";
    case DeviceReadFault: return "read fault";
    case DeviceGeneralFailure: return "general failure";
    default: return {};
    }
}

std::string DosMeaning(int code) {
    switch (code) {
    case DosInvalidFunction: return "invalid function";
    case DosFileNotFound: return "file not found";
    case DosPathNotFound: return "path not found";
    case DosTooManyOpenFiles: return "too many open files";
    case DosAccessDenied: return "access denied";
    case DosInvalidHandle: return "invalid handle";
    case DosInsufficientMemory: return "not enough memory";
    case DosInvalidAccessCode: return "invalid access code";
    case DosInvalidDrive: return "no such drive";
    case DosWriteProtected: return "read-only file system";
    case DosSharingViolation: return "sharing violation";
    case DosLockViolation: return "lock violation";
    case DosDiskFull: return "disk full";
    case DosBrokenPipe: return "the reader closed the pipe";
    default: return "DOS error " + std::to_string(code);
    }
}

// What DOS said of the call: its refusal, or the device error the trap
// recorded (also behind DOS's "fail").
std::string FailureMeaning(FileFailure failure) {
    if (failure.DosError != DosSuccess && failure.DosError != DosFailedByTrap) return DosMeaning(failure.DosError);
    std::string device(DeviceMeaning(failure.DeviceError));
    if (device.empty()) device = "number " + std::to_string(failure.DeviceError);
    return "device error: " + device;
}

std::string_view CallWords(uint8_t call) {
    switch (call) {
    case FileCallOpen: return "cannot open ";
    case FileCallRead: return "cannot read ";
    case FileCallWrite: return "cannot write ";
    case FileCallSeek: return "cannot move within ";
    case FileCallLock: return "cannot lock the records of ";
    case FileCallClose: return "cannot close ";
    default: return "cannot use ";
    }
}

bool SameLetters(std::string_view a, std::string_view b) {
    return UpperCaseAscii(std::string(a)) == UpperCaseAscii(std::string(b));
}

// "C:\WC\NODEINFO.DAT (/srv/bbs/WC/NODEINFO.DAT on this host)"; the host
// name is left out where the host names it the same way.
// Host names and paths as the host spells them, in the reader's set.
std::string HostText(const std::string& utf8, const HostNaming& naming) { return HostTextIn(utf8, naming.DosCharset); }

std::string Named(std::string_view dosName, const HostNaming& naming) {
    std::string shown = DosText(dosName, naming);
    const std::string hostName = HostText(naming.HostName(dosName), naming);
    if (hostName.empty()) return shown + " (not on this host)";
    if (SameLetters(hostName, shown)) return shown;
    return shown + " (" + hostName + " on this host)";
}

std::string Seconds(uint32_t hundredths) {
    std::string text = std::to_string(hundredths / 100) + ".";
    text += static_cast<char>('0' + hundredths / 10 % 10);
    text += static_cast<char>('0' + hundredths % 10);
    return text + " seconds";
}

// The last name of a DOS path, and the folder before it ("C:\\WC\\").
std::string_view LastName(std::string_view dosName) {
    const size_t separator = dosName.find_last_of("\\/:");
    return separator == std::string_view::npos ? dosName : dosName.substr(separator + 1);
}

// What to look at for a refusal that is no lock: the rights the run has,
// or the folder that the name was made from.
std::string RefusalAdvice(const FailureFacts& facts, const HostNaming& naming) {
    switch (facts.Failure.DosError) {
    case DosAccessDenied: {
        if (!naming.RunUser) return {};
        const std::string user = "the user this run is under (" + HostText(naming.RunUser(), naming) + ")";
        if (!naming.OwnerAndMode) return "check the file's permissions for " + user;
        const std::string owner = HostText(naming.OwnerAndMode(facts.DosName), naming);
        if (owner.empty())
            return "check " + user + " against the owner and mode of the file and of the folders above it";
        return "check " + user + " against the file's owner and mode (" + owner + ")";
    }
    case DosFileNotFound:
    case DosPathNotFound: {
        const std::string_view last = LastName(facts.DosName);
        if (!SameLetters(last, "NODEINFO.DAT")) return {};
        const std::string_view folder = facts.DosName.substr(0, facts.DosName.size() - last.size());
        return "check the NODEINFO.DAT folder that MAKEWILD.DAT names (" +
               (folder.empty() ? std::string("the current directory") : DosText(folder, naming)) + ")";
    }
    default: return {};
    }
}

std::string FileCallLine(const FailureFacts& facts, const HostNaming& naming) {
    // Standard output is no file of the host's: whatever refused it, no
    // other program holds NODEINFO.DAT for it.
    if (facts.Call == FileCallStandardOutput)
        return "cannot write the node list to standard output: " + FailureMeaning(facts.Failure);
    if (facts.Call == FileCallHelpOutput)
        return "cannot write the help to standard output: " + FailureMeaning(facts.Failure);
    if (facts.Call == FileCallVersionOutput)
        return "cannot write the version to standard output: " + FailureMeaning(facts.Failure);
    if (IsContention(facts.Failure)) {
        std::string line = "another program holds the records of " + Named(facts.DosName, naming) + " (" +
                           FailureMeaning(facts.Failure) + "); gave up after " + std::to_string(facts.Attempts) +
                           " attempts";
        if (facts.RetryHundredths > 0) line += " over " + Seconds(facts.RetryHundredths);
        return line;
    }
    const std::string_view notAFile = naming.NotAFile && facts.Call == FileCallOpen ? naming.NotAFile()
                                                                                    : std::string_view{};
    const std::string meaning = notAFile.empty() ? FailureMeaning(facts.Failure)
                                                 : "it is " + std::string(notAFile) + ", not a file";
    // A text beside a refused call says what led to the call: the file was
    // replaced, and the one there now cannot be used.
    std::string line = facts.Text.empty() ? std::string() : DosText(facts.Text, naming) + "; ";
    line += std::string(CallWords(facts.Call)) + Named(facts.DosName, naming) + ": " + meaning;
    // A refusal answers at once, every time: the count of tries would only
    // make a few milliseconds read like a hang.  A failing device is
    // another matter.
    const bool refused = facts.Failure.DosError != DosSuccess && facts.Failure.DosError != DosFailedByTrap &&
                         facts.Failure.DeviceError == 0;
    if (facts.Attempts > 1 && !refused) line += " (tried " + std::to_string(facts.Attempts) + " times)";
    std::string advice = HostText(naming.DriveAdvice(facts.DosName), naming);
    if (advice.empty() && refused && notAFile.empty() && facts.Call == FileCallOpen)
        advice = RefusalAdvice(facts, naming);
    if (!advice.empty()) line += "; " + advice;
    return line;
}

// The search puts the entry, a "\\" unless it ends in one, and the name
// with its NUL in a work area of its own; an entry that leaves no room for
// them is passed over.
bool PathEntryIsSearched(std::string_view entry, std::string_view name) {
    const size_t separator = !entry.empty() && entry.back() == '\\' ? 0 : 1;
    return entry.size() + separator + name.size() + 1 <= SearchWorkAreaSize;
}

// The longest folder name without a "\\" at its end that is searched.
size_t LongestSearchedFolder(std::string_view name) { return SearchWorkAreaSize - name.size() - 2; }

std::string NotFoundLine(const FailureFacts& facts, const HostNaming& naming) {
    // The search began in a directory DOS cannot name: not finding the
    // file there says nothing about whether it is there.
    const std::string deep = naming.DeepFolder ? naming.DeepFolder() : std::string{};
    if (!deep.empty()) return "cannot look for " + DosText(facts.DosName, naming) + " here: " + deep;
    // A drive that stands for a file has no folders to search.
    const std::string notAFolder = naming.CurrentDriveNotAFolder ? naming.CurrentDriveNotAFolder() : std::string{};
    if (!notAFolder.empty())
        return "cannot find " + DosText(facts.DosName, naming) + ": " + HostText(notAFolder, naming);
    std::string line = "cannot find " + DosText(facts.DosName, naming) + "; searched " +
                       HostText(naming.CurrentDirectory(), naming);
    std::string skipped;
    for (const std::string& entry : DosPathEntries(naming.EnvironmentByte)) {
        std::string hostName = HostText(naming.HostName(entry), naming);
        if (hostName.empty()) hostName = DosText(entry, naming);
        if (PathEntryIsSearched(entry, facts.DosName)) {
            line += ", " + hostName;
            continue;
        }
        skipped += (skipped.empty() ? "; skipped " : ", ") + hostName + ", too deep for a DOS name (" +
                   std::to_string(entry.size()) + " characters, DOS searches a PATH folder of at most " +
                   std::to_string(LongestSearchedFolder(facts.DosName)) + ")";
    }
    return line + skipped;
}

std::string TrappedLine(const FailureFacts& facts, const HostNaming& naming) {
    std::string meaning(TrappedMeaning(facts.FailureNumber));
    if (meaning.empty()) meaning = "failure " + std::to_string(facts.FailureNumber);
    // The one text file a run reads is the response file; the error log
    // is written only once the run's failure has been told.
    if (facts.DosName.empty()) return meaning;
    const std::string_view notAFile = naming.NotAFile ? naming.NotAFile() : std::string_view{};
    if (!notAFile.empty()) meaning = "it is " + std::string(notAFile) + ", not a file";
    return "cannot read the response file " + Named(facts.DosName, naming) + ": " + meaning;
}

std::string NotInitialisedLine(const FailureFacts& facts, const HostNaming& naming) {
    std::string line = "node " + std::to_string(facts.Number) +
                       " is not set up by the host: " + Named(facts.DosName, naming) + " holds ";
    if (facts.RecordCount == 0) line += "no node records";
    else if (facts.RecordCount == 1) line += "1 node record (node 0)";
    else
        line += std::to_string(facts.RecordCount) + " node records (nodes 0 to " +
                std::to_string(facts.RecordCount - 1) + ")";
    return line + "; let Wildcat! initialise the node first";
}

std::string Quoted(std::string_view cp437, const HostNaming& naming) { return "\"" + DosText(cp437, naming) + "\""; }

// The host's own command line: the option and the value, and where to look.
std::string HostLineWords(const FailureFacts& facts, const HostNaming& naming) {
    const std::string option(facts.Option);
    switch (facts.Usage) {
    case UsageBadNumber:
        return option + " " + Quoted(facts.Value, naming) + " is not a whole number from 0 to " +
               std::to_string(facts.Number);
    case UsageUnknownOption: return "unknown option " + DosText(facts.Option, naming);
    case UsageMissingValue: return option + " needs a value";
    case UsageValueNotTaken: return option + " takes no value, but was given " + Quoted(facts.Value, naming);
    case UsageNoNodeOption: return "an update needs --node (the node number, 0-250)";
    case UsageMixedSwitches:
        return Quoted(facts.Value, naming) + " is a DOS-style switch, which cannot stand among options";
    case UsageOptionAmongSwitches:
        return Quoted(facts.Value, naming) + " is an option, which cannot stand among DOS-style switches";
    case UsageStrayArgument:
        return "unexpected argument " + Quoted(facts.Value, naming) + ": every value follows its option";
    case UsageListWithUpdate: return "--list changes nothing and cannot go with " + option;
    case UsageFormatWithoutList: return option + " goes with --list only";
    case UsageWatchWithoutList: return "--watch goes with --list only";
    case UsageIntervalWithoutWatch: return "--interval goes with --watch only";
    case UsageBadInterval:
        return option + " " + Quoted(facts.Value, naming) + " is not a number of seconds from 0.01 to " +
               std::to_string(facts.Number);
    case UsageCannotWatch: return "--watch is not available here";
    case UsageBadNodeList:
        return option + " " + Quoted(facts.Value, naming) +
               " is no node number or list of them (such as 1-8,12) from 0 to " + std::to_string(facts.Number);
    case UsageAllWithNode: return "--all names every node and cannot go with --node";
    case UsageAllWithoutChange:
        return "--all needs a change to make: --operation, --status, --user, --from, --baud or --deactivate";
    case UsageWhereWithOthers: return "--where changes nothing and cannot go with " + option;
    case UsageTooManyArguments: return "more than " + std::to_string(facts.Number) + " arguments";
    case UsageDashAmongLetters: return "unknown option letter \"-\" in " + Quoted(facts.Value, naming);
    default: return {};
    }
}

std::string UsageLine(const FailureFacts& facts, const HostNaming& naming) {
    const std::string hostLine = HostLineWords(facts, naming);
    if (!hostLine.empty()) return hostLine + "; try --help";
    switch (facts.Usage) {
    case UsageNoNodeNumber: return "/N= is followed by no node number (0-250)";
    case UsageNoNodeSwitch: return "the command line has no /N= (the node number, 0-250)";
    case UsageNoResponseFile:
        if (facts.DosName.find_first_not_of(' ') == std::string_view::npos)
            return "no response file: no name follows the @, and the command line has no /N=";
        return "no response file: " + Named(facts.DosName, naming) + " matches " + std::to_string(facts.MatchCount) +
               (facts.MatchCount == 1 ? " entry" : " entries") + ", not exactly one, and the command line has no /N=";
    case UsageNoNodeLine: return "no line of the response file " + Named(facts.DosName, naming) + " holds /N=";
    case UsageNodeOutOfRange: return "node number " + std::to_string(facts.Number) + " is outside 0-250";
    case UsageCodeOutOfRange:
        return std::string("/") + facts.Switch + "=" + std::to_string(facts.Number) + " is outside 0-6";
    case UsageNoDigit:
        return std::string("/") + facts.Switch + "=" + DosText(facts.Value, naming) +
               " holds no number (an empty value is 0)";
    default: return "the command line is unusable";
    }
}

std::string Describe(const FailureFacts& facts, const HostNaming& naming) {
    switch (facts.Kind) {
    case FailureKindFileCall: return FileCallLine(facts, naming);
    case FailureKindConfigNotFound: return NotFoundLine(facts, naming);
    case FailureKindTrapped: return TrappedLine(facts, naming);
    case FailureKindNotInitialised: return NotInitialisedLine(facts, naming);
    case FailureKindUsage: return UsageLine(facts, naming);
    case FailureKindMessage:
    default:
        if (facts.DosName.empty()) return DosText(facts.Text, naming);
        return Named(facts.DosName, naming) + ": " + DosText(facts.Text, naming);
    }
}

}  // namespace

std::vector<std::string> DosPathEntries(uint8_t (*environmentByte)(uint16_t offset)) {
    std::vector<std::string> entries;
    uint16_t offset = 0;
    while (offset < EnvironmentLimit && environmentByte(offset) != 0) {
        std::string entry;
        while (offset < EnvironmentLimit && environmentByte(offset) != 0)
            entry += static_cast<char>(environmentByte(offset++));
        ++offset;
        if (entry.compare(0, 5, "PATH=") != 0) continue;
        std::string_view value = std::string_view(entry).substr(5);
        for (;;) {
            const size_t end = value.find(';');
            const std::string_view part = value.substr(0, end);
            if (part.empty()) return entries;
            entries.emplace_back(part);
            if (end == std::string_view::npos) return entries;
            value.remove_prefix(end + 1);
        }
    }
    return entries;
}

std::string ReplacedCharactersLine(std::string_view option, uint16_t count) {
    return "panelset: " + std::string(option) + ": " + std::to_string(count) +
           (count == 1 ? " character" : " characters") + " that code page 437 lacks stored as \"?\"";
}

std::string ErrorLogSentence(const ErrorLogFacts& facts, const HostNaming& naming) {
    if (!facts.Written && naming.LogIsSymbolicLink && naming.LogIsSymbolicLink())
        return "; " + DosText(facts.DosName, naming) + " is a symbolic link; no entry written";
    const std::string log = Named(facts.DosName, naming);
    if (!facts.Written) {
        const std::string reason = Failed(facts.Failure) ? FailureMeaning(facts.Failure)
                                                         : std::string(TrappedMeaning(facts.FailureNumber));
        return "; the error log " + log + " could not be written: " + reason;
    }
    if (!naming.WorkingFolder) return {};
    const std::string where = naming.CurrentDirectory();
    if (where == naming.WorkingFolder()) return {};
    return "; logged in " + log + ", as the working folder lies on no mapped drive";
}

// "; nodes 0-99 were updated" after the line of a run for several nodes.
std::string NodesUpdatedWords(const FailureFacts& facts) {
    const std::string updated(facts.NodesUpdated);
    if (updated.empty()) return "; no node was updated";
    const bool one = updated.find_first_of(",-") == std::string::npos;
    return (one ? "; node " : "; nodes ") + updated + (one ? " was updated" : " were updated");
}

std::string FailureLine(const FailureFacts& facts, const HostNaming& naming) {
    std::string line = "panelset: " + Describe(facts, naming);
    if (facts.ForSeveralNodes) {
        // A node not set up names itself already.
        if (facts.Kind != FailureKindNotInitialised) line.insert(10, "node " + std::to_string(facts.NodeInHand) + ": ");
        line += NodesUpdatedWords(facts);
    }
    // Host names come as the host spells them; a control character in one
    // is shown as "?", so that the words stay one plain line.
    for (char& c : line)
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = '?';
    return line;
}

}  // namespace panelset::native
