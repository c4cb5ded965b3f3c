#!/usr/bin/env python3
"""The watch at a terminal, on the real Linux program in a tmux window over
a sample host: the table drawn in place and only its changed lines drawn
again, the keys that end it, and the terminal that cannot hold the screen.

    terminal_test.py PANELSET SAMPLE_HOST TestCase.test_name
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import watch_test  # noqa: E402
from watch_test import Host, in_ci  # noqa: E402

PANELSET = None
TMUX = shutil.which("tmux")


class Window:
    """One tmux window of `columns` by `rows` running the watch in a shell
    that says afterwards how it ended and whether the terminal's modes are
    the ones it had before."""

    def __init__(self, host, columns=100, rows=30, term="xterm"):
        self.socket = tempfile.mktemp(prefix="panelset-tmux-", dir=host.root)
        self.raw = os.path.join(host.root, "raw")
        env = " ".join(f"{k}={shlex.quote(v)}" for k, v in
                       [("TERM", term), ("PANELSET_DRIVE_C", host.env["PANELSET_DRIVE_C"]), ("LANG", "C.UTF-8")])
        script = (f"trap : INT; cd {shlex.quote(host.folder)}; before=$(stty -g); env -u NO_COLOR {env} "
                  f"{shlex.quote(PANELSET)} --list --watch; echo EXIT=$?; "
                  f"after=$(stty -g); [ \"$after\" = \"$before\" ] && echo MODES-KEPT || echo \"MODES $before $after\"; sleep 60")
        self.tmux("new-session", "-d", "-x", str(columns), "-y", str(rows), "sh", "-c", script)

    def tmux(self, *args):
        return subprocess.run([TMUX, "-S", self.socket, *args], check=True, capture_output=True,
                              env=dict(os.environ, TMUX="")).stdout.decode()

    def screen(self):
        return self.tmux("capture-pane", "-p").splitlines()

    def wait_for(self, words, timeout=5.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            shown = self.screen()
            if any(words in line for line in shown):
                return shown
            time.sleep(0.05)
        raise AssertionError(f"{words!r} never showed:\n" + "\n".join(self.screen()))

    def record(self):
        """From now on every byte the program writes is kept."""
        self.tmux("pipe-pane", "-o", f"cat >> {shlex.quote(self.raw)}")

    def recorded(self):
        with open(self.raw, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def close(self):
        subprocess.run([TMUX, "-S", self.socket, "kill-server"], capture_output=True)


class TerminalTest(unittest.TestCase):
    def setUp(self):
        if TMUX is None:
            if in_ci():
                self.fail("tmux (Debian package tmux) runs the terminal tests")
            self.skipTest("skipped: tmux is not installed")
        self.host = Host(nodes=4)
        self.addCleanup(self.host.remove)

    def window(self, **kwargs):
        window = Window(self.host, **kwargs)
        self.addCleanup(window.close)
        return window


class Screen(TerminalTest):
    def test_only_the_changed_line_is_drawn_again(self):
        window = self.window()
        before = window.wait_for("watching since")
        self.assertTrue(before[0].startswith("PANELSET Sample BBS"), before[0])
        node_rows = {line[:4]: at for at, line in enumerate(before) if line[1:4] in ("  0", "  1", "  2", "  3")}
        self.assertEqual(len(node_rows), 4, before)
        window.record()
        time.sleep(0.2)
        self.host.update("--node", "2", "--user", "SOMEONE ELSE")
        after = window.wait_for("last change")
        self.assertRegex(after[0], r"^PANELSET Sample BBS +last change \d\d:\d\d:\d\d$")
        changed_row = node_rows.get("   2", node_rows.get("*  2"))
        self.assertIn("SOMEONE ELSE", after[changed_row])
        for at, line in enumerate(before[1:], start=1):
            if at != changed_row:
                self.assertEqual(after[at], line, f"row {at + 1}")
        # What went to the terminal: the node's line and the top line, no other.
        sent = window.recorded()
        self.assertIn("SOMEONE ELSE", sent)
        for untouched in ("SYSOP", "JANE DOE", "JOHN SMITH", "Node Baud", "----", "host's node display"):
            self.assertNotIn(untouched, sent)

    def test_file_replaced_draws_only_the_lines_that_differ(self):
        window = self.window()
        window.wait_for("watching since")
        window.record()
        time.sleep(0.2)
        # A host tool's way: a new copy renamed over the old.
        copy = self.host.nodeinfo + ".NEW"
        shutil.copyfile(self.host.nodeinfo, copy)
        with open(copy, "r+b") as f:
            f.seek((1 + 1) * watch_test.RECORD + watch_test.USER_AT)
            f.write(bytes([9]) + b"NEW COPY!".ljust(25, b" "))
        os.replace(copy, self.host.nodeinfo)
        window.wait_for("NEW COPY!")
        time.sleep(0.3)
        sent = window.recorded()
        for untouched in ("SYSOP", "JOHN SMITH", "Node Baud", "----", "host's node display"):
            self.assertNotIn(untouched, sent)

    def test_q_ctrl_c_and_ctrl_d_end_it_with_the_terminal_restored(self):
        for key in ("q", "C-c", "C-d"):
            with self.subTest(key=key):
                window = self.window()
                window.wait_for("watching since")
                window.tmux("send-keys", key)
                shown = window.wait_for("MODES")
                self.assertIn("EXIT=0", shown)
                self.assertIn("MODES-KEPT", shown)
                window.close()

    def test_other_keys_leave_it_running(self):
        window = self.window()
        window.wait_for("watching since")
        window.tmux("send-keys", "x", "Enter", "Up")
        time.sleep(0.5)
        self.host.update("--node", "1", "--user", "STILL WATCHED")
        window.wait_for("STILL WATCHED")
        self.assertFalse(any("EXIT=" in line for line in window.screen()))


class Fallback(TerminalTest):
    def test_whole_table_again_where_the_screen_cannot_be_drawn(self):
        for name, kwargs in [("dumb terminal", {"term": "dumb"}), ("too small", {"columns": 100, "rows": 20}),
                             ("too narrow", {"columns": 79, "rows": 40})]:
            with self.subTest(name):
                window = self.window(**{"rows": 40, **kwargs})
                window.wait_for("watching since")
                self.host.update("--node", "3", "--user", "CHANGED " + name.upper().replace(" ", "-")[:10])
                shown = window.wait_for("last change")
                text = "\n".join(shown)
                self.assertEqual(text.count("Node Baud"), 2, text)
                tail = text[text.index("last change"):]
                for whole in ("SYSOP", "JANE DOE", "CHANGED", "host's node display"):
                    self.assertIn(whole, tail)
                window.tmux("send-keys", "q")
                shown = window.wait_for("EXIT=")
                self.assertIn("EXIT=0", shown)
                window.close()


if __name__ == "__main__":
    PANELSET, watch_test.SAMPLE_HOST = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    watch_test.PANELSET = PANELSET
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=1)
