#include "platform/posix/watch.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/native/watch_method.h"
#include "platform/platform.h"
#include "platform/posix/control.h"
#include "platform/posix/drives.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/names.h"

namespace panelset::posix {
namespace {

using native::DefaultIntervalHundredths;

struct Watch {
    bool Started = false;
    int Notices = -1;  // the inotify descriptor; -1 for a look each interval
    int FolderWatch = -1, FileWatch = -1;
    std::string FileName;  // the host's name of the file in its folder
    uint32_t IntervalHundredths = DefaultIntervalHundredths;
    sigset_t WaitMask;  // the mask while waiting: the ending signals let through
    std::string Method;
};
constinit Watch State{};

// The ending signals are blocked from the first look on and let through
// only while waiting, so that one that comes while a line is written ends
// the watch after that line, never inside it.
void HoldEndingSignals() {
    KeepRunThroughSignals();
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, &State.WaitMask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigdelset(&State.WaitMask, signal);
}

// Linux: inotify does not see what other machines write to a network file
// system, so there only a look each interval will do.
bool OnNetworkFileSystem(const std::string& folder) {
    struct statfs about {};
    if (statfs(folder.c_str(), &about) != 0) return false;
    switch (static_cast<unsigned long>(about.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x01021997:  // 9P
    case 0x65735546:  // FUSE (sshfs and the like)
    case 0x00C36400:  // Ceph
    case 0x5346414F:  // AFS
    case 0x564C:      // NCP
        return true;
    default: return false;
    }
}

void UseInterval(uint32_t hundredths, const std::string& why) {
    if (State.Notices >= 0) close(State.Notices);
    State.Notices = -1;
    State.IntervalHundredths = hundredths;
    State.Method = native::LookEveryInterval(hundredths, why);
}

void UseNotices(const std::string& folder, const std::string& path) {
    if (State.Notices < 0) {
        State.Notices = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (State.Notices < 0) return UseInterval(DefaultIntervalHundredths, "inotify is unavailable");
        State.FolderWatch = inotify_add_watch(
            State.Notices, folder.c_str(),
            IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
        if (State.FolderWatch < 0) return UseInterval(DefaultIntervalHundredths, "inotify cannot watch the folder");
    }
    // The file itself too, for a write through another name (a link).  Its
    // watch follows the file: a new one for the file opened anew.
    if (State.FileWatch >= 0) inotify_rm_watch(State.Notices, State.FileWatch);
    State.FileWatch = inotify_add_watch(State.Notices, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB);
    State.Method = "inotify on " + path + " and its folder";
}

// Whether the notices waiting name the file (or come from its own watch):
// a write beside it in the folder is no reason to look.
bool NoticesNameTheFile() {
    alignas(struct inotify_event) char buffer[16384];
    bool named = false;
    for (;;) {
        const ssize_t got = read(State.Notices, buffer, sizeof buffer);
        if (got <= 0) return named;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            if (event->wd != State.FolderWatch || (event->len > 0 && State.FileName == event->name) ||
                (event->mask & IN_Q_OVERFLOW) != 0)
                named = true;
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
    }
}

// Where the file is and how a watch of it would wait: by the interval
// (Why says for what reason) or by inotify (Why empty).
struct Plan {
    std::string Path, Folder, FileName, Why;
};

Plan PlanFor(const char* nameZ, uint32_t intervalHundredths) {
    const ResolvedEntry entry = ResolveEntry(HostDrives(), HostDirectoryView(), nameZ);
    TakeLastSeen();  // the file may be gone by the next look-up, which must ask afresh
    Plan plan;
    plan.Path = entry.HostPath;
    const size_t slash = plan.Path.rfind('/');
    plan.Folder = slash == std::string::npos ? "." : slash == 0 ? "/" : plan.Path.substr(0, slash);
    plan.FileName = slash == std::string::npos ? plan.Path : plan.Path.substr(slash + 1);
    if (intervalHundredths != 0) plan.Why = "--interval";
    else if (entry.Error != 0) plan.Why = "the file's folder is not known";
    else if (OnNetworkFileSystem(plan.Folder)) plan.Why = "a network file system";
    return plan;
}

}  // namespace

std::string_view WatchFile(const char* nameZ, uint32_t intervalHundredths) {
    if (!State.Started) {
        State.Started = true;
        HoldEndingSignals();
    }
    const Plan plan = PlanFor(nameZ, intervalHundredths);
    State.FileName = plan.FileName;
    if (!plan.Why.empty())
        UseInterval(intervalHundredths != 0 ? intervalHundredths : DefaultIntervalHundredths, plan.Why);
    else UseNotices(plan.Folder, plan.Path);
    return State.Method;
}

std::string WatchMethodOf(const char* nameZ) {
    const Plan plan = PlanFor(nameZ, 0);
    if (!plan.Why.empty()) return native::LookEveryInterval(DefaultIntervalHundredths, plan.Why);
    return "inotify on " + plan.Path + " and its folder";
}

// On a terminal the user ends the watch with q, Ctrl-C (a key here once
// the terminal gives it as a byte) or Ctrl-D.
bool EndingKeyTaken() {
    for (int key = TakeKey(); key >= 0; key = TakeKey())
        if (key == 'q' || key == 'Q' || key == 0x03 || key == 0x04) return true;
    return false;
}

uint8_t AwaitChange() {
    int keyboard = KeyboardToWatch();
    for (;;) {
        if (TakeNotedSignal()) return WatchStop;
        struct pollfd waits[2] = {{State.Notices, POLLIN, 0}, {keyboard, POLLIN, 0}};
        struct timespec interval {
            static_cast<time_t>(State.IntervalHundredths / 100),
                static_cast<long>(State.IntervalHundredths % 100) * 10000000L
        };
        const bool byNotice = State.Notices >= 0;
        // An unused descriptor of -1 is passed over by ppoll.
        const int ready = ppoll(waits, 2, byNotice ? nullptr : &interval, &State.WaitMask);
        if (ready < 0 && errno == EINTR) continue;  // a signal: noted, and taken above
        if (ready < 0) return WatchStop;
        if (keyboard >= 0 && waits[1].revents != 0) {
            if (EndingKeyTaken()) return WatchStop;
            // A terminal hung up gives no keys: the watch goes on without it.
            if ((waits[1].revents & POLLIN) == 0) keyboard = -1;
            if (ready == 1) continue;
        }
        if (!byNotice || NoticesNameTheFile()) return WatchLook;
    }
}

}  // namespace panelset::posix
