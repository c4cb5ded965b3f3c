/*
 * Follows the node file and tells a writer what happens to it: first a snapshot of the watched
 * nodes, then, at each look the platform calls for, the nodes whose fields or display bit differ
 * from the look before. Two buffers hold the previous and the current look and trade places after
 * each one. When the name no longer leads to the open file, the file is opened again and a new
 * snapshot follows. Output passes through one check that turns a broken pipe into a quiet end of
 * the watch and other failures into fatal ones.
 */
#include "nodefile/node_watch.h"

#include "dos/handle_service.h"
#include "dos/location_service.h"
#include "nodefile/json_text.h"
#include "nodefile/node_layout.h"
#include "nodefile/node_list.h"
#include "nodefile/record_access.h"
#include "platform/platform.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

// Two looks at the file: the last one, which the next is told against.
struct Looks {
    uint8_t* Last;
    uint8_t* Next;
    // Bytes read into Last, from which the number of whole node records is worked out.
    uint16_t LastCount;
};

// The nodes --node names, or all of them.
const NodeSelection* Only = nullptr;

bool Watched(int16_t node) { return Only == nullptr || IsSelected(*Only, node); }

// `node` must be below WholeNodeRecords of the bytes read, or the decoding takes in bytes that
// this look did not read.
NodeFields Decoded(const uint8_t* file, int16_t node) {
    NodeFields fields;
    DecodeNodeRecord(*reinterpret_cast<const RecordImage*>(file + RecordOffset(node)), fields);
    return fields;
}

// Whoever read the stream has gone: nothing is wrong with the run, which
// writes nothing more and ends at the next step of the watch.
bool ReaderGone = false;

// A broken pipe sets the flag first and so returns here without a failure, as does every later
// outcome once the flag is set.
void Deliver(uint16_t outcome) {
    if (outcome == DosBrokenPipe) ReaderGone = true;
    if (outcome == 0 || ReaderGone) return;
    State.FileCall = FileCallStandardOutput;
    State.CallFailure = DosCallOutcome(outcome);
    HandleFatalError();
}

void SendSnapshot(const WatchWriter& writer, const uint8_t* file, uint16_t count) {
    writer.BeginSnapshot(State.Config.HeadingText.View());
    const int16_t nodes = WholeNodeRecords(count);
    for (int16_t node = 0; node < nodes; ++node)
        if (Watched(node)) writer.SnapshotNode(node, Decoded(file, node), OnDisplay(file, node));
    writer.EndSnapshot();
}

// One bit per member, by its number: if members 0 and 3 differ the result is 1 + 8 = 9, and 0
// means that nothing changed.
uint16_t ChangedMembers(const NodeFields& before, bool beforeShown, const NodeFields& after, bool afterShown) {
    uint16_t changed = 0;
    for (uint8_t member = 0; member < NodeMemberCount; ++member)
        if (NodeMemberDiffers(member, before, beforeShown, after, afterShown)) changed |= 1u << member;
    return changed;
}

// Both looks must hold the same number of whole records, since `count` belongs to `next` but
// bounds the reading of `last` too; WatchNodes sends a snapshot when the numbers differ.
void SendChanges(const WatchWriter& writer, const uint8_t* last, const uint8_t* next, uint16_t count) {
    const int16_t nodes = WholeNodeRecords(count);
    bool any = false;
    for (int16_t node = 0; node < nodes; ++node) {
        if (!Watched(node)) continue;
        const NodeFields before = Decoded(last, node), after = Decoded(next, node);
        const bool beforeShown = OnDisplay(last, node), afterShown = OnDisplay(next, node);
        const uint16_t changed = ChangedMembers(before, beforeShown, after, afterShown);
        if (changed == 0) continue;
        writer.Change(node, before, beforeShown, after, afterShown, changed);
        any = true;
    }
    // EndChanges is optional for a writer, and is called only after at least one Change.
    if (any && writer.EndChanges != nullptr) writer.EndChanges();
}

bool StillTheNamedFile() {
    ZName zname;
    MakeZName(State.NodeInfoPath.View(), zname);
    return Platform->NamesOpenFile(State.NodeWork.Handle, zname.Bytes);
}

void StartWatching() {
    ZName zname;
    MakeZName(State.NodeInfoPath.View(), zname);
    Platform->WatchFile(zname.Bytes, State.Request.WatchIntervalHundredths);
}

// The file under the name is another one now (a host tool wrote a new
// copy and renamed it over the old), or none at all: the watch goes on
// with the file the name gives, within the retry rule.
void OpenAnew(const WatchWriter& writer) {
    ZName zname;
    MakeZName(State.NodeInfoPath.View(), zname);
    // The reader is told before the file is opened again, because that open may end the run.
    writer.Lost(ProbeFile(zname.View()) > 0 ? "NODEINFO.DAT was replaced by another file"sv
                                            : "NODEINFO.DAT was removed"sv);
    CloseQuietly(State.NodeWork.Handle);
    State.NodeWork.Handle = 0;
    StartRecordAccess();
    OpenNodeInfo(FileOpOpenRead);
    StartWatching();
}

}  // namespace

// The format's own writer comes first. Otherwise a pause nobody watches gets the plain one, and
// the screen is measured only after that; `rows` stays 0 if the query leaves it alone, which gives
// the repeated table.
const WatchWriter& WatchWriterOf(const ListFormat& format) {
    if (format.Watch != nullptr) return *format.Watch;
    if (!Platform->PauseIsWatched()) return PlainWatchWriter;
    int16_t rows = 0;
    uint16_t flags = 0;
    Platform->QueryVideo(&rows, &flags);
    return rows >= ScreenWatchRows ? ScreenWatchWriter : RepeatedTableWatchWriter;
}

void WatchNodes(const WatchWriter& writer, const NodeSelection* only) {
    Only = only;
    // One area serves both looks: the first half starts as Last, the second as Next.
    uint8_t* area = Platform->NodeFileArea(2 * ListedFileSize);
    Looks looks{area, area + ListedFileSize, 0};
    StartRecordAccess();
    OpenNodeInfo(FileOpOpenRead);
    StartWatching();
    looks.LastCount = ReadListedRecords(looks.Last, true);
    SendSnapshot(writer, looks.Last, looks.LastCount);
    while (!ReaderGone && Platform->AwaitChange() == WatchLook) {
        if (!StillTheNamedFile()) {
            OpenAnew(writer);
            // Telling of the loss may itself have found the reader gone; nothing is then left to
            // read for.
            if (ReaderGone) break;
            // The new file stands at its start, hence `true`, and the old look is overwritten
            // because changes are not told across two different files.
            looks.LastCount = ReadListedRecords(looks.Last, true);
            SendSnapshot(writer, looks.Last, looks.LastCount);
            continue;
        }
        // The previous read moved the file position, so this one has to go back to the start.
        const uint16_t count = ReadListedRecords(looks.Next, false);
        // Nodes that came or went change the list itself: it is sent whole.
        if (WholeNodeRecords(count) != WholeNodeRecords(looks.LastCount)) SendSnapshot(writer, looks.Next, count);
        else SendChanges(writer, looks.Last, looks.Next, count);
        // Only the pointers are exchanged; the older look's buffer takes the next read.
        uint8_t* seen = looks.Next;
        looks.Next = looks.Last;
        looks.Last = seen;
        looks.LastCount = count;
    }
}

// Each line is flushed at once, so that a reader sees it while the watch waits for the next
// change.
void WriteWatchLine(const uint8_t* bytes, uint16_t length) {
    if (ReaderGone) return;
    Deliver(Platform->WriteStandardOutput(bytes, length));
    Deliver(Platform->FlushStandardOutput());
}

// Unlike WriteWatchLine this does not flush.
void WriteWatchPiece(const uint8_t* bytes, uint16_t length) {
    if (ReaderGone) return;
    Deliver(Platform->WriteStandardOutputPiece(bytes, length));
}

namespace {

// Filled from the right, with leading zeros: 7 in a width of 2 puts '7' at the second place, then
// '0' at the first. Digits beyond `width` are lost.
void PutDigits(StampText& stamp, uint32_t value, uint8_t width) {
    for (uint8_t i = width; i > 0; --i) {
        stamp.Bytes[stamp.Length + i - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    stamp.Length = static_cast<uint8_t>(stamp.Length + width);
}

void PutChar(StampText& stamp, char c) { stamp.Bytes[stamp.Length++] = c; }

void PutClock(StampText& stamp, const ClockTime& time) {
    PutDigits(stamp, time.Hour, 2);
    PutChar(stamp, ':');
    PutDigits(stamp, time.Minute, 2);
    PutChar(stamp, ':');
    PutDigits(stamp, time.Second, 2);
}

}  // namespace

// Always 20 characters: ten for the date, 'T', eight for the clock and 'Z' for universal time.
StampText UniversalTimeStamp() {
    CalendarDate date{};
    ClockTime time{};
    Platform->GetUniversalTime(&date, &time);
    StampText stamp{};
    PutDigits(stamp, date.Year, 4);
    PutChar(stamp, '-');
    PutDigits(stamp, date.Month, 2);
    PutChar(stamp, '-');
    PutDigits(stamp, date.Day, 2);
    PutChar(stamp, 'T');
    PutClock(stamp, time);
    PutChar(stamp, 'Z');
    return stamp;
}

// Eight characters of local time, with neither date nor zone.
StampText LocalClockStamp() {
    ClockTime time{};
    Platform->GetTime(&time);
    StampText stamp{};
    PutClock(stamp, time);
    return stamp;
}

}  // namespace panelset
