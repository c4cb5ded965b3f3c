#!/usr/bin/env python3
"""The watch's memory over a long run: panelset --list --json --watch on a
251-node host while a writer makes CHANGES changes (default 100,000), each
waited for on the stream before the next, with the watch's resident size
at the start and every tenth of the way.  Not a test: CI does not run it.

    bench/watch_memory.py PANELSET SAMPLE_HOST [CHANGES]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

RECORD, USER_AT = 241, 14


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def main():
    panelset, sample_host = sys.argv[1], sys.argv[2]
    changes = int(sys.argv[3]) if len(sys.argv) > 3 else 100_000
    root = tempfile.mkdtemp(prefix="panelset-watch-bench-")
    try:
        folder = os.path.join(root, "WC")
        subprocess.run([sample_host, folder, "--nodes", "251"], check=True, stdout=subprocess.DEVNULL)
        env = dict(os.environ, PANELSET_DRIVE_C=root)
        watch = subprocess.Popen([panelset, "--list", "--json", "--watch"], cwd=folder, env=env,
                                 stdout=subprocess.PIPE)
        stream = watch.stdout
        stream.readline()  # the snapshot
        start = resident_kib(watch.pid)
        print(f"resident at the start: {start} KiB")
        began = time.monotonic()
        with open(os.path.join(folder, "NODEINFO.DAT"), "r+b") as nodeinfo:
            for i in range(1, changes + 1):
                node = i % 251
                nodeinfo.seek((node + 1) * RECORD + USER_AT)
                nodeinfo.write(bytes([10]) + b"%010d" % i)
                nodeinfo.flush()
                if not stream.readline():
                    sys.exit("the watch ended early")
                if i % (changes // 10) == 0:
                    print(f"after {i:>7} changes: {resident_kib(watch.pid)} KiB")
        seconds = time.monotonic() - began
        end = resident_kib(watch.pid)
        watch.terminate()
        watch.wait()
        print(f"resident at the end: {end} KiB ({end - start:+d} KiB) after {changes} changes in {seconds:.1f} s")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
