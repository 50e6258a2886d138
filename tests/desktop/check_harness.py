# SPDX-License-Identifier: MIT
"""The desktop harness itself: it touches nothing of the machine's and uses only its own X server.

    python3 -m tests.desktop.check_harness      runs the cases (unittest)

As root, a check re-runs itself, its package copied, as an account
that exists only for the run; the files that account hands back are read only
when they are its own, and no fixed path in a shared folder is opened, even
where a link has been planted.
Each X server the harness starts is confirmed to be its own before use.
"""

import os
import pwd
import secrets
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from tests.desktop import accounts
from tests.harness import account, processes, session
from tests.harness.checking import CheckFailed



def who_am_i():
    """Run as the account by rerun_as_account (PROGRAM ARGUMENT... --out FILE): writes who it is,
    as the account's own processes see it, what it was given after the program, and the
    account's name from the harness copied for it."""
    entry = pwd.getpwuid(os.getuid())
    given = sys.argv[2:sys.argv.index("--out")]
    Path(sys.argv[-1]).write_text(
        f"{entry.pw_name} {os.getuid()} {os.getgid()} {entry.pw_dir} {account.ACCOUNT} {'/'.join(given)}")

# Where the harness once kept a lock: a link planted there must not lead root anywhere.
PLANTED = ".formkit-desktop-account.lock"


def in_private_tmp(folder):
    """Inside a mount namespace of its own with /tmp replaced by folder/tmp: rerun who_am_i as the account.
    From here on /tmp is that private folder, never the machine's."""
    if os.readlink("/proc/self/ns/mnt") == os.readlink(f"/proc/{os.getppid()}/ns/mnt"):
        sys.exit("--in-private-tmp runs only in a mount namespace of its own, as unshare --mount starts it")
    # A checkout under /tmp stays where it is, bound into the private /tmp at the same
    # place (the harness is copied from there); nothing else of the machine's /tmp shows.
    checkout = account.TOP
    if Path("/tmp") in checkout.parents:
        inside = folder / "tmp" / checkout.relative_to("/tmp")
        inside.mkdir(parents=True)
        subprocess.run(["mount", "--bind", str(checkout), str(inside)], check=True)
    subprocess.run(["mount", "--rbind", str(folder / "tmp"), "/tmp"], check=True)
    return account.rerun_as_account(__spec__.name, "/bin/true", [("--out", "/tmp/who.txt")], ["--im", "ibus"])


def private_mounts():
    """Whether this machine lets root make a mount namespace of its own (a container may not)."""
    if not shutil.which("unshare"):
        return False
    return subprocess.run(["unshare", "--mount", "--propagation", "private", "--", "true"],
                          capture_output=True).returncode == 0


class Account(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="harness-check-"))
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)

    def test_files_handed_back(self):
        """Only a regular file of the account's own, not a link or another's file, is copied back."""
        me = os.getuid()
        secret = self.scratch / "secret"
        secret.write_bytes(b"root's\n")

        def symlink(p):
            p.symlink_to(secret)

        def hardlink(p):
            os.link(secret, p)

        def fifo(p):
            os.mkfifo(p)

        def own(p):
            p.write_bytes(b"the account's\n")

        cases = [  # name, how the account leaves the file, whose it is meant to be, copied content or refused
            ("its own file", own, me, b"the account's\n"),
            ("nothing written", None, me, None),
            ("a link to root's file", symlink, me, "refused"),
            ("a hard link to root's file", hardlink, me, "refused"),
            ("a pipe", fifo, me, "refused"),
            ("another's file", own, me + 1, "refused"),
        ]
        for name, make, owner, expected in cases:
            with self.subTest(name):
                folder = Path(tempfile.mkdtemp(dir=self.scratch))
                written, dest = folder / "out.png", folder / "copied" / "out.png"
                if make:
                    make(written)
                if expected == "refused":
                    with self.assertRaises(CheckFailed):
                        account.copy_back(written, dest, owner)
                    self.assertFalse(dest.exists())
                elif expected is None:
                    self.assertFalse(account.copy_back(written, dest, owner))
                    self.assertFalse(dest.exists())
                else:
                    self.assertTrue(account.copy_back(written, dest, owner))
                    self.assertEqual(dest.read_bytes(), expected)
                self.assertEqual(secret.read_bytes(), b"root's\n")

    @unittest.skipUnless(os.geteuid() == 0, "only root re-runs a check as another account")
    def test_rerun_as_account(self):
        """As root, with a link planted in /tmp: the link leads nowhere and no account is added."""
        if not private_mounts():
            self.skipTest("no mount namespace of our own here (unshare --mount is refused)")
        tmp = self.scratch / "tmp"
        tmp.mkdir()
        os.chmod(tmp, 0o1777)
        victim = tmp / "victim"
        victim.write_bytes(b"a file of root's that must keep its bytes\n")
        (tmp / PLANTED).symlink_to("victim")  # beside it, in the folder that is /tmp for the run
        before = {path: accounts.state(path) for path in accounts.DATABASES}

        run = subprocess.run(["unshare", "--mount", "--propagation", "private", "--",
                              sys.executable, "-B", "-m", __spec__.name, "--in-private-tmp", str(self.scratch)],
                             cwd=account.TOP, capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)

        self.assertEqual(victim.read_bytes(), b"a file of root's that must keep its bytes\n")
        self.assertTrue((tmp / PLANTED).is_symlink())
        self.assertEqual({path: accounts.state(path) for path in accounts.DATABASES}, before)
        name, uid, gid, home, harness_account, given = (tmp / "who.txt").read_text().split()
        self.assertEqual(given, "--im/ibus")
        self.assertEqual(harness_account, account.ACCOUNT)
        self.assertEqual(name, account.ACCOUNT)  # known to the account's processes...
        self.assertNotEqual(int(uid), 0)
        with self.assertRaises(KeyError):  # ...and to nothing else on the machine
            pwd.getpwuid(int(uid))
        self.assertEqual(int(gid), int(uid))
        self.assertTrue(home.startswith("/tmp/"), home)


class XServer(unittest.TestCase):
    """A display is used only when the server there takes this run's cookie and refuses a client without it."""

    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="harness-check-"))
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        self.procs = processes.Processes(self.scratch, secrets.token_hex(8))
        self.addCleanup(self.procs.stop_all)

    def server(self, name, *options):
        return session.start_xvfb(self.procs, name, os.environ, session.SCREEN, *options)[1]

    def test_own_server(self):
        ours, another = self.scratch / "ours", self.scratch / "another"
        session.write_cookie(ours)
        session.write_cookie(another)
        no_cookie = self.scratch / "none"
        no_cookie.touch()
        cases = [  # name, the server's options, whether it is ours
            ("the server given our cookie", ["-auth", str(ours)], True),
            ("a server with another cookie", ["-auth", str(another)], False),
            ("a server that lets anyone in", ["-ac"], False),
        ]
        for name, options, expected in cases:
            with self.subTest(name):
                display = self.server(name.replace(" ", "-"), *options)
                self.assertEqual(session.x_server_is_ours(display, ours, no_cookie), expected)

    def test_desktop_uses_its_own_display(self):
        procs = processes.Processes(self.scratch, self.procs.marker)
        self.addCleanup(procs.stop_all)
        home = self.scratch / "desk"
        home.mkdir()
        desk = session.Desktop(home, procs)
        desk.display = desk._start_x_server()
        env = desk.env()
        self.assertTrue(session.x_server_is_ours(env["DISPLAY"], Path(env["XAUTHORITY"]), os.devnull))

    def test_command_on_a_private_desktop(self):
        """The scripts' desktop: the command gets a server of its own, gives its status, and what it
        leaves running in its group ends with the desktop, whose folder goes too."""
        told = self.scratch / "told"
        script = ('sleep 300 & echo "$! $XAUTHORITY" >"$0"; '
                  'xdpyinfo >/dev/null || exit 9; XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1 && exit 8; exit 5')
        run = subprocess.run([sys.executable, "-B", "-m", "tests.harness.session", "--", "sh", "-c", script, told],
                             cwd=account.TOP, env={**os.environ, "DISPLAY": ":0"}, capture_output=True, text=True,
                             timeout=60)
        self.assertEqual(run.returncode, 5, run.stderr)
        pid, xauthority = told.read_text().split()
        self.assertFalse(processes._alive(int(pid)))
        self.assertFalse(Path(xauthority).parent.exists())


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--in-private-tmp":
        sys.exit(in_private_tmp(Path(sys.argv[2])))
    if "--out" in sys.argv:
        sys.exit(who_am_i())
    unittest.main(verbosity=2)
