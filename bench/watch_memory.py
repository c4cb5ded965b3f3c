#!/usr/bin/env python3
"""The resident size of a long watch: panelset --list --json --watch on a
sample host while a node's user text changes CHANGES times, each change
written in place as a DOS node writes it and waited for in the stream.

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
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def main():
    panelset, sample_host = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    changes = int(sys.argv[3]) if len(sys.argv) > 3 else 100000
    root = tempfile.mkdtemp(prefix="panelset-watch-bench-")
    try:
        folder = os.path.join(root, "WC")
        subprocess.run([sample_host, folder, "--nodes", "8"], check=True, stdout=subprocess.DEVNULL)
        env = dict(os.environ, PANELSET_DRIVE_C=root, LANG="C.UTF-8")
        watch = subprocess.Popen([panelset, "--list", "--json", "--watch"], cwd=folder, env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        stream = watch.stdout
        stream.readline()  # the snapshot
        start = resident_kib(watch.pid)
        began = time.monotonic()
        events = 0
        with open(os.path.join(folder, "NODEINFO.DAT"), "r+b") as nodeinfo:
            for change in range(changes):
                text = b"CALLER %06d" % change
                nodeinfo.seek(2 * RECORD + USER_AT)
                nodeinfo.write(bytes([len(text)]) + text.ljust(25, b" "))
                nodeinfo.flush()
                if not stream.readline():
                    break
                events += 1
        seconds = time.monotonic() - began
        end = resident_kib(watch.pid)
        watch.terminate()
        watch.wait(timeout=10)
        print(f"{changes} changes, {events} change events in {seconds:.1f} s; "
              f"resident size {start} KiB after the snapshot, {end} KiB at the end")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
