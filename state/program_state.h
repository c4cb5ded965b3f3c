// The single record of program-wide variables, and the shared records that
// every subsystem reads: the parsed request and the host's configuration.
#pragma once

#include <cstdint>

#include "state/list_format.h"
#include "platform/platform.h"
#include "state/node_record.h"
#include "state/text.h"

namespace panelset {

// The fields of a request and the modes of a run, each with its row in the
// table of options (driver/option_table.cpp).
enum RequestField : uint8_t {
    NodeField,
    BaudField,
    UserField,
    FromField,
    OperationField,
    StatusField,
    DeactivateField,
    QuietField,
    ListField,
    FormatField,  // the list's format: the row of each format sets it
    WatchField,
    IntervalField,
    AllField,    // the host's own line only: every node (--all)
    BbsField,    // ... the BBS folder (-C DIR)
    LogField,    // ... the error log's place (--log FILE)
    WhereField,  // ... where each file is (--where)
    NoField,     // an option that asks for something other than a field: help, the version
    RequestFieldCount = NoField,
};

struct NodeRequest {
    int16_t NodeNumber;
    int32_t BaudRate;   // shown as the revised baud
    uint16_t BaudWord;  // written to the node record
    Text UserText;
    Text FromText;
    int16_t OperationCode;
    int16_t StatusCode;
    bool BaudGiven, UserGiven, FromGiven, OperationGiven, StatusGiven;
    bool Deactivate;
    bool Quiet;
    bool ListNodes;                    // "/L" without "/N=": the read-only node list
    const ListFormat* ListAs;          // ... in this format; null for the table
    bool Watch;                        // ... and again at each change, until told to end (the hosts' --watch)
    uint32_t WatchIntervalHundredths;  // a look each interval instead of the host's notice; 0 for the notice
    bool ShowWhere;                    // --where: the files a run would use, and whence their names
};

struct WildcatConfig {
    int16_t Version;
    Text VersionText;
    Text HeadingText;
    Text NodeInfoDir;
    bool FoundAlongPath;  // MAKEWILD.DAT is in a folder of PATH, not the current one
    int32_t FileAreaLimit;
    int32_t ConferenceLimit;
};

// Exit codes.  A script must be able to tell an update from a refusal.
enum ExitCode : uint8_t {
    ExitUpdated = 0,
    ExitHelpGiven = 0,  // the usage screen for an empty command line or "/?", help, the version
    ExitFatalError = 1,
    ExitUnusableRequest = 2,  // the usage screen for any other unusable command line
    ExitNodeNotInitialised = 3,
    ExitListWritten = 0,
    ExitWhereTold = 0,
};

constexpr int NameCount = 7;

// The console's own state: cursor, colours and text window.
struct ConsoleState {
    uint8_t Row, Column;
    uint8_t Attribute;
    uint8_t PhysicalRows;
    uint8_t WindowBottom;
};

// Record 0 and a node's record as last read, by the update (which keeps
// them until its write) or by the list, and the existing fields decoded
// from the node's.
struct NodeFileWork {
    RecordImage Header;
    RecordImage Node;
    NodeFields Existing;  // as first read, for the EXISTING column
    NodeFields Current;   // as read again under the locks, where the request is decided
    bool StatusAsGiven;   // the request's status flag before any reading forced it
    int16_t StatusCodeAsGiven;
    uint16_t Replacements;  // times the file written was found replaced
    bool HeaderChanged;
    uint16_t Handle;    // NODEINFO.DAT's while it is open, else 0
    uint32_t FileSize;  // as measured for a node it does not hold
};

// The most records locked at once: record 0 and the node's, for an update.
constexpr uint8_t HeldLockLimit = 2;

// nodefile/record_access's own: the refusals in a row of the call in hand
// and the wait jitter, and the book of the record locks asked for and not
// let go yet, in the order they were asked for.
struct RecordAccessState {
    uint16_t RetryCount;
    uint32_t RetrySeed;
    uint16_t JitterSalt;       // the node's number: nodes that collided wait apart
    uint32_t FirstRefusal;     // clock hundredths of the first refusal in a row
    uint32_t RetryHundredths;  // from the first refusal to the one given up on
    uint32_t HeldLockOffsets[HeldLockLimit];
    uint32_t HeldLockLengths[HeldLockLimit];
    uint8_t HeldLockCount;
};

// What a run holds: the request, the host's configuration, the node work,
// the console and the failure status.
struct ProgramState {
    uint8_t DosMajor;
    uint16_t ShareMode;  // deny-none from DOS 3 on
    Text NodeInfoPath;
    bool NodeNotInitialised;
    Text CommandText;
    uint16_t MatchCount;  // of the response file named with "@"
    uint8_t ExitCode;

    ConsoleState Console;

    // failure status
    FileFailure CallFailure;  // of the file call in hand, as the fatal path reports it
    Text ErrorText;
    int16_t FailureNumber;
    bool FailureTrapArmed;
    bool TrappedFailurePending;  // entered by the trap, number not yet shown or sent on
    bool WritingErrorLog;
    // What DOS said of the last text-file call that failed.
    FileFailure TextFileFailure;
    // What the host is told when the run fails: the file the last open was
    // for, the last file service made, and whether MAKEWILD.DAT was being
    // looked for.
    Text FileInHand;
    uint8_t FileCall;
    bool LocatingConfig;
    bool FailureExplained;
    bool ErrorLogExplained;

    NodeRequest Request;
    WildcatConfig Config;
    NodeFileWork NodeWork;
    RecordAccessState RecordAccess;
};

extern ProgramState State;

// Puts every field back to its start value (0, empty, false).
void ResetProgramState();

}  // namespace panelset
