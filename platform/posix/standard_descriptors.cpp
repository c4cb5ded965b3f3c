#include "platform/posix/standard_descriptors.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace panelset::posix {

void OpenNullOntoClosedStandardDescriptors() {
    // One poll() tells all three apart: a closed descriptor answers POLLNVAL.
    struct pollfd standard[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    if (poll(standard, 3, 0) < 0) return;
    for (const struct pollfd& descriptor : standard) {
        if (!(descriptor.revents & POLLNVAL)) continue;
        // The lowest free number is this one: the lower ones are open by now.
        const int opened = open("/dev/null", descriptor.fd == 0 ? O_RDONLY : O_WRONLY);
        // Without a null device the run cannot keep its files off these
        // numbers: it ends before it opens one, as a failed run.
        if (opened < 0) _exit(1);
        if (opened != descriptor.fd) {
            dup2(opened, descriptor.fd);
            close(opened);
        }
    }
}

}  // namespace panelset::posix
