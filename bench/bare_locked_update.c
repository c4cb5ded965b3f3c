/* The least a quiet update of one node can cost when it keeps other nodes
 * out as panelset does: read the host's configuration block, read record 0
 * and the node's record, lock both, read them again under the locks,
 * write the node's record back and let go.  Built statically, as panelset
 * is, so that the two start alike.
 *
 *   bare_locked_update MAKEWILD.DAT NODEINFO.DAT NODE
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

enum { ConfigBlock = 1280, RecordSize = 241 };

static int Lock(int fd, short type, off_t start) {
    struct flock range = {0};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = RecordSize;
    return fcntl(fd, F_OFD_SETLK, &range);
}

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    static unsigned char config[ConfigBlock], header[RecordSize], node[RecordSize];
    const off_t offset = (off_t)(atoi(argv[3]) + 1) * RecordSize;

    int fd = open(argv[1], O_RDONLY);
    if (fd < 0 || read(fd, config, sizeof config) != sizeof config) return 1;
    close(fd);

    fd = open(argv[2], O_RDWR);
    if (fd < 0 || read(fd, header, sizeof header) != sizeof header) return 1;
    if (pread(fd, node, sizeof node, offset) != sizeof node) return 1;
    if (Lock(fd, F_WRLCK, 0) != 0 || Lock(fd, F_WRLCK, offset) != 0) return 1;
    if (pread(fd, header, sizeof header, 0) != sizeof header) return 1;
    if (pread(fd, node, sizeof node, offset) != sizeof node) return 1;
    if (pwrite(fd, node, sizeof node, offset) != sizeof node) return 1;
    if (Lock(fd, F_UNLCK, offset) != 0 || Lock(fd, F_UNLCK, 0) != 0) return 1;
    close(fd);
    return 0;
}
