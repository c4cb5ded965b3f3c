#!/usr/bin/env python3
"""The node list's watch on the real Linux program, over a sample host in a
scratch folder: the JSON Lines stream read line by line by Python and by
jq, the plain lines, the ends (signals, a reader that goes away, a file that
goes), woken by inotify and by the interval alike.

    watch_test.py PANELSET SAMPLE_HOST TestCase.test_name
"""
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PANELSET = SAMPLE_HOST = None
RECORD = 241
USER_AT, FROM_AT, OPERATION_AT, STATUS_AT, BAUD_AT = 14, 40, 11, 12, 126
MEMBERS = ["node", "on_display", "baud", "user", "from", "operation", "operation_name", "status", "status_name"]


def in_ci():
    return os.environ.get("CI", "") not in ("", "false", "0")


class Host:
    """A sample host in a scratch folder, drive C: standing for its parent."""

    def __init__(self, nodes=8, windows=False):
        self.root = tempfile.mkdtemp(prefix="panelset-watch-")
        self.folder = os.path.join(self.root, "WC")
        # For the Windows program the host names its folder on wine's drive
        # Z:, which is "/"; the Linux program reaches it there too.
        where = ["--nodeinfo-dir", "Z:" + self.folder.replace("/", "\\") + "\\"] if windows else []
        subprocess.run([SAMPLE_HOST, self.folder, "--nodes", str(nodes), *where], check=True,
                       stdout=subprocess.DEVNULL)
        self.nodeinfo = os.path.join(self.folder, "NODEINFO.DAT")
        self.env = dict(os.environ, PANELSET_DRIVE_C=self.root, PANELSET_DRIVE_Z="/", LANG="C.UTF-8", LC_ALL="")

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def run(self, *args):
        return subprocess.run([PANELSET, *args], cwd=self.folder, env=self.env, capture_output=True)

    def update(self, *args):
        result = self.run(*args, "--quiet")
        assert result.returncode == 0, result.stderr
        return result

    def list(self):
        return json.loads(self.run("--list", "--json").stdout)["nodes"]

    def write_user_unlocked(self, node, text):
        """As a node under DOSBox writes: in place, no locks."""
        with open(self.nodeinfo, "r+b") as f:
            f.seek((node + 1) * RECORD + USER_AT)
            f.write(bytes([len(text)]) + text.ljust(25, b" "))


class Watcher:
    """panelset --list --watch as a reader sees it, a line at a time."""

    def __init__(self, host, *args, program=None, env=None, stderr=subprocess.PIPE):
        self.process = subprocess.Popen([*(program or [PANELSET]), "--list", "--watch", *args], cwd=host.folder,
                                        env=env or host.env, stdout=subprocess.PIPE, stderr=stderr)
        self.pending = b""
        self.lines = []

    def line(self, timeout=5.0):
        """The next whole line, or None when none comes within `timeout`."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        self.lines.append(line)
        return line.decode("ascii")

    def event(self, timeout=5.0):
        line = self.line(timeout)
        assert line is not None, "no line came"
        return json.loads(line)

    def end(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
        rest, error = self.process.communicate(timeout=10)
        self.pending += rest
        return self.process.returncode, error.decode()


class WatchTest(unittest.TestCase):
    def setUp(self):
        self.host = Host()
        self.addCleanup(self.host.remove)

    def watch(self, *args, **kwargs):
        watcher = Watcher(self.host, *args, **kwargs)
        self.addCleanup(lambda: watcher.process.poll() is None and watcher.process.kill())
        return watcher

    def assert_jq_reads_every_line(self, lines):
        jq = shutil.which("jq")
        if jq is None:
            if in_ci():
                self.fail("jq (Debian package jq) reads the stream back")
            return
        text = b"".join(line + b"\n" for line in lines)
        read = subprocess.run([jq, "-c", "."], input=text, capture_output=True)
        self.assertEqual(read.returncode, 0, read.stderr)
        self.assertEqual(len(read.stdout.splitlines()), len(lines))


class JsonStream(WatchTest):
    """The stream of one watch, by inotify (no --interval) and by the interval."""

    def stream(self, *args):
        watcher = self.watch("--json", *args)
        snapshot = watcher.event()
        self.assertEqual(snapshot["event"], "snapshot")
        self.assertRegex(snapshot["time"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertEqual(list(snapshot), ["event", "time", "heading", "nodes"])
        self.assertEqual(snapshot["heading"], "PANELSET Sample BBS")
        self.assertEqual(snapshot["nodes"], self.host.list())

        # One change event per changed node, with the members that differ.
        before = self.host.list()[3]
        self.host.update("--node", "3", "--user", "JOHN SMITH", "--operation", "3")
        change = watcher.event()
        after = self.host.list()[3]
        self.assertEqual(list(change), ["event", "time", "node", "changed", "before", "after"])
        self.assertEqual((change["event"], change["node"]), ("change", 3))
        self.assertEqual(change["changed"], [m for m in MEMBERS if before[m] != after[m]])
        self.assertEqual(change["changed"], ["operation", "operation_name"])
        self.assertEqual((change["before"], change["after"]), (before, after))

        # A rewrite of the same bytes, and an update that changes nothing listed.
        with open(self.host.nodeinfo, "r+b") as f:
            same = f.read()
            f.seek(0)
            f.write(same)
        self.host.update("--node", "3", "--user", "JOHN SMITH", "--operation", "3")
        self.assertIsNone(watcher.line(timeout=1.5))

        # A writer that takes no locks is seen as well.
        self.host.write_user_unlocked(1, b"DOS CALLER")
        change = watcher.event()
        self.assertEqual((change["node"], change["changed"], change["after"]["user"]), (1, ["user"], "DOS CALLER"))

        # Renamed over by a new copy: lost, then the new file whole.
        copy = self.host.nodeinfo + ".new"
        shutil.copyfile(self.host.nodeinfo, copy)
        with open(copy, "r+b") as f:
            f.seek(5 * RECORD + OPERATION_AT)
            f.write(b"\x03")
        os.replace(copy, self.host.nodeinfo)
        lost = watcher.event()
        self.assertEqual(list(lost), ["event", "time", "reason"])
        self.assertEqual((lost["event"], lost["reason"]), ("lost", "NODEINFO.DAT was replaced by another file"))
        again = watcher.event()
        self.assertEqual(again["event"], "snapshot")
        self.assertEqual(again["nodes"][4]["operation_name"], "Online")
        self.assertEqual(again["nodes"], self.host.list())

        # Removed: lost, then the failure line once the retry rule gives up.
        os.remove(self.host.nodeinfo)
        lost = watcher.event(timeout=15)
        self.assertEqual((lost["event"], lost["reason"]), ("lost", "NODEINFO.DAT was removed"))
        code, error = watcher.end()
        self.assertEqual(code, 1)
        self.assertIn("NODEINFO.DAT", error)
        self.assertEqual(watcher.pending, b"")
        self.assert_jq_reads_every_line(watcher.lines)

    def test_by_inotify(self):
        self.stream()

    def test_by_interval(self):
        self.stream("--interval", "0.2")


class Limits(WatchTest):
    def test_node_limits_the_watch_to_those_nodes(self):
        watcher = self.watch("--json", "--node", "1,3")
        snapshot = watcher.event()
        self.assertEqual([node["node"] for node in snapshot["nodes"]], [1, 3])
        self.host.update("--node", "2", "--user", "SOMEONE ELSE")
        self.host.update("--node", "3", "--status", "5")
        change = watcher.event()
        self.assertEqual((change["node"], change["changed"]), (3, ["status", "status_name"]))
        self.host.update("--node", "1", "--user", "SOMEONE ELSE")
        self.assertEqual(watcher.event()["node"], 1)
        self.assertEqual(watcher.end()[0], 0)

    def test_idle_by_inotify_makes_no_wake_up(self):
        # An idle watch by inotify makes no wake-up at all: its context
        # switches stay as they are while nothing is written.
        watcher = self.watch("--json")
        watcher.event()
        time.sleep(0.3)

        def switches():
            with open(f"/proc/{watcher.process.pid}/status") as f:
                return [line for line in f if "ctxt_switches" in line]

        first = switches()
        time.sleep(1.5)
        self.assertEqual(switches(), first)
        self.assertEqual(watcher.end()[0], 0)


class PlainLines(WatchTest):
    def test_one_plain_line_per_change_off_a_terminal(self):
        watcher = self.watch()
        shown = [watcher.line() for _ in range(3)]  # the nodes on the display
        self.assertRegex(shown[0], r"^\d\d:\d\d:\d\d node 0: SYSOP from Local console: Waiting for Calls$")
        self.host.update("--node", "3", "--user", "JOHN SMITH", "--from", "Portland, OR", "--operation", "3",
                         "--status", "0")
        self.assertRegex(watcher.line(), r"^\d\d:\d\d:\d\d node 3: JOHN SMITH from Portland, OR: Online$")
        self.host.update("--node", "3", "--deactivate")
        self.assertRegex(watcher.line(), r"^\d\d:\d\d:\d\d node 3: off the display$")
        self.assertEqual(watcher.end(signal.SIGHUP), (0, ""))


class Ends(WatchTest):
    def setUp(self):
        self.host = Host(nodes=251)
        self.addCleanup(self.host.remove)

    def test_signal_mid_stream_leaves_every_line_whole(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                watcher = self.watch("--json", "--interval", "0.01")
                # Nobody reads: the stream fills the pipe and the watch is held
                # inside a line of changes when the signal comes.
                for i in range(40):
                    self.host.write_user_unlocked(i % 251, b"CALLER %d %d" % (sig, i))
                    time.sleep(0.01)
                code, error = watcher.end(sig)
                self.assertEqual((code, error), (0, ""))
                self.assertTrue(watcher.pending.endswith(b"\n"))
                lines = watcher.pending.splitlines()
                self.assertGreater(len(lines), 1)
                for line in lines:
                    json.loads(line)
                self.assert_jq_reads_every_line(lines)

    def test_reader_that_goes_away_ends_it_quietly(self):
        script = f'"{PANELSET}" --list --json --watch --interval 0.05 | head -n 3 >/dev/null; ' \
                 'echo "${PIPESTATUS[0]}"'
        run = subprocess.Popen(["bash", "-c", script], cwd=self.host.folder, env=self.host.env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        for i in range(200):
            if run.poll() is not None:
                break
            self.host.write_user_unlocked(7, b"CALLER %d" % i)
            time.sleep(0.05)
        out, error = run.communicate(timeout=10)
        self.assertEqual((out, error), (b"0\n", b""))
        self.assertFalse(os.path.exists(os.path.join(self.host.folder, "PANELSET.ERR")))


class Windows(WatchTest):
    """panelset.exe under wine: the folder's change notice and the interval."""

    def setUp(self):
        self.wine, self.exe = os.environ.get("PANELSET_WINE"), os.environ.get("PANELSET_EXE")
        if not self.wine or not self.exe:
            self.fail("wine and panelset.exe are needed") if in_ci() else self.skipTest("wine and panelset.exe are not there")
        self.host = Host(windows=True)
        self.addCleanup(self.host.remove)

    def stream(self, *args):
        env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        # Into a file: the services that wine may start beside the program
        # would hold a pipe open long after it ended.
        error_path = os.path.join(self.host.root, "stderr.txt")
        error_file = open(error_path, "wb")
        self.addCleanup(error_file.close)
        watcher = self.watch("--json", *args, program=[self.wine, self.exe], env=env, stderr=error_file)
        snapshot = watcher.event(timeout=30)
        self.assertEqual(snapshot["event"], "snapshot")
        self.assertEqual(snapshot["nodes"], self.host.list())
        before = self.host.list()[3]
        self.host.update("--node", "3", "--operation", "3", "--status", "5")
        change = watcher.event(timeout=10)
        self.assertEqual((change["node"], change["changed"]), (3, ["operation", "operation_name", "status",
                                                                    "status_name"]))
        self.assertEqual((change["before"], change["after"]), (before, self.host.list()[3]))
        self.host.update("--node", "3", "--operation", "3", "--status", "5")
        self.assertIsNone(watcher.line(timeout=1.5))
        self.host.write_user_unlocked(1, b"DOS CALLER")
        change = watcher.event(timeout=10)
        self.assertEqual((change["node"], change["changed"]), (1, ["user"]))
        # The reader goes away: the next line ends the watch quietly.
        watcher.process.stdout.close()
        self.host.write_user_unlocked(1, b"NEXT CALLER")
        self.assertEqual(watcher.process.wait(timeout=30), 0)
        with open(error_path, "rb") as error:
            self.assertEqual(error.read(), b"")

    def test_by_the_folders_change_notice(self):
        self.stream()

    def test_by_interval(self):
        self.stream("--interval", "0.2")


class Refusals(WatchTest):
    def test_unusable_watch_options(self):
        cases = [
            (["--watch"], "--watch goes with --list only"),
            (["--list", "--interval", "1"], "--interval goes with --watch only"),
            (["--list", "--watch", "--interval", "0"], "is not a number of seconds from 0.01 to 3600"),
            (["--list", "--watch", "--interval", "1,5"], "is not a number of seconds"),
            (["--list", "--watch", "--interval", "3601"], "is not a number of seconds"),
            (["--list", "--watch", "--node", "3", "--user", "X"], "cannot go with --user"),
        ]
        for args, words in cases:
            with self.subTest(args=args):
                run = self.host.run(*args)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertEqual(run.stdout, b"")
                self.assertIn(words, run.stderr.decode())


if __name__ == "__main__":
    PANELSET, SAMPLE_HOST = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=1)
