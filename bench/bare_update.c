/* The least a quiet update of one node can cost: read the host's
 * configuration block, read record 0 and the node's record of NODEINFO.DAT
 * and write the node's record back.  The yardstick for panelset's own run.
 *
 *   bare_update MAKEWILD.DAT NODEINFO.DAT NODE
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

enum { ConfigBlock = 1280, RecordSize = 241 };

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
    if (pwrite(fd, node, sizeof node, offset) != sizeof node) return 1;
    close(fd);
    return 0;
}
