#!/usr/bin/env python3
"""The ready services of doc/examples over the real Linux program's watch:
the who's-online page rewritten at each change and read back by an HTML
parser, notify.sh's logon and logoff messages, and the systemd unit as
systemd-analyze judges it (where systemd is installed).

    services_test.py PANELSET SAMPLE_HOST EXAMPLES TestCase.test_name
"""
import html.parser
import os
import shutil
import subprocess
import sys
import time
import unittest

import watch_test
from watch_test import Host, in_ci

EXAMPLES = None


def needs(tool):
    path = shutil.which(tool)
    if path is None:
        if in_ci():
            raise AssertionError(f"{tool} is needed under CI")
        raise unittest.SkipTest(f"{tool} is not installed")
    return path


class PageReader(html.parser.HTMLParser):
    """The page's table as rows of cell texts, and the foot's time."""

    def __init__(self):
        super().__init__()
        self.rows, self.last_change, self._cell, self._in_time = [], None, None, False

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self._cell = ""
        elif tag == "time":
            self._in_time = True

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.rows[-1].append(self._cell)
            self._cell = None
        elif tag == "time":
            self._in_time = False

    def handle_data(self, data):
        if self._cell is not None:
            self._cell += data
        if self._in_time:
            self.last_change = data


class Services(unittest.TestCase):
    def setUp(self):
        needs("jq")
        self.host = Host()
        self.addCleanup(self.host.remove)
        # As the package installs it: panelset along PATH.
        self.env = dict(self.host.env, PATH=os.path.dirname(watch_test.PANELSET) + ":/usr/bin:/bin")
        # One caller online to begin with: nodes 0 and 1 of the sample are on
        # the display, waiting and logging on.
        self.host.update("--node", "3", "--user", "JOHN SMITH", "--from", "Portland, OR", "--operation", "3",
                         "--status", "2")

    def start(self, *command, **kwargs):
        process = subprocess.Popen(list(command), cwd=self.host.folder, env=self.env, start_new_session=True,
                                   **kwargs)

        def stop():
            if process.poll() is None:
                os.killpg(process.pid, 15)
                process.wait(timeout=10)

        self.addCleanup(stop)
        return process

    def wait_for(self, condition, what, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = condition()
            if found:
                return found
            time.sleep(0.05)
        self.fail(f"{what} did not come")

    def test_whos_online_page_follows_each_change(self):
        web = os.path.join(self.host.root, "www")
        os.mkdir(web)
        page = os.path.join(web, "online.html")
        self.start("sh", os.path.join(EXAMPLES, "whos-online-watch.sh"), page)

        def read_page(expect_rows):
            if not os.path.exists(page):
                return None
            reader = PageReader()
            with open(page, encoding="utf-8") as f:
                reader.feed(f.read())
            return reader if len(reader.rows) == expect_rows else None

        first = self.wait_for(lambda: read_page(2), "the first page")
        self.assertEqual(first.rows[0], ["Node", "User", "From", "Doing", "For"])
        self.assertEqual(first.rows[1][:4], ["3", "JOHN SMITH", "Portland, OR", "Entering a Message"])
        self.host.update("--node", "5", "--user", "Ann <b>& Co", "--from", "Lake \"Town\"", "--operation", "3")
        after = self.wait_for(lambda: read_page(3), "the page after a logon")
        self.assertEqual(after.rows[2][:4], ["5", "Ann <b>& Co", "Lake \"Town\"", "Online"])
        self.assertRegex(after.rows[2][4], r"^\d+ s$")
        self.assertRegex(after.last_change, r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertGreaterEqual(after.last_change, first.last_change)
        self.host.update("--node", "3", "--deactivate")
        gone = self.wait_for(lambda: read_page(2), "the page after a logoff")
        self.assertEqual(gone.rows[1][1], "Ann <b>& Co")
        self.assertFalse(os.path.exists(page + ".new"))

    def test_notify_says_who_logged_on_and_off(self):
        watch = self.start(watch_test.PANELSET, "--list", "--json", "--watch", stdout=subprocess.PIPE)
        notify = self.start("sh", os.path.join(EXAMPLES, "notify.sh"), stdin=watch.stdout, stdout=subprocess.PIPE)
        watch.stdout.close()
        messages = watch_test.Watcher.__new__(watch_test.Watcher)
        messages.process, messages.pending, messages.lines = notify, b"", []
        time.sleep(0.5)
        # Each change is waited for: two between looks may be seen as one.
        for update, said in [
            (["--node", "5", "--user", "ANN LEE", "--operation", "3"], ["ANN LEE logged on node 5"]),
            (["--node", "3", "--user", "BOB RAY"], ["JOHN SMITH logged off node 3", "BOB RAY logged on node 3"]),
            (["--node", "1", "--from", "Elsewhere"], []),  # no caller comes or goes
            (["--node", "5", "--deactivate"], ["ANN LEE logged off node 5"]),
            (["--node", "3", "--operation", "1"], ["BOB RAY logged off node 3"]),
        ]:
            with self.subTest(update=update):
                self.host.update(*update)
                self.assertEqual([messages.line() for _ in said], said)
                self.assertIsNone(messages.line(timeout=0.5))


class SystemdUnit(unittest.TestCase):
    def test_unit_passes_systemd_analyze_verify(self):
        analyze = needs("systemd-analyze")
        unit = os.path.join(EXAMPLES, "panelset-whos-online.service")
        run = subprocess.run([analyze, "verify", unit], capture_output=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, b"")


if __name__ == "__main__":
    watch_test.PANELSET, watch_test.SAMPLE_HOST, EXAMPLES = sys.argv[1], sys.argv[2], sys.argv[3]
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]], verbosity=1)
