# SPDX-License-Identifier: MIT
"""An account of the run's own, for the checks that must not run as root.

Mozc's server refuses to run as root, and a session bus takes only its own
user: started by root, such a check runs itself again as an account that
exists only for the run. No account is added to the machine: only the processes
of that run know its name, through libnss_wrapper; the files it hands back are
read only when they are its own.
"""

import glob
import grp
import os
import pwd
import secrets
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
from pathlib import Path

from tests.harness.checking import CheckFailed
from tests.harness.processes import MARKER_VAR, raise_interrupt, sweep

# The top of the tree, where the packages of the checks (tests, bench) are.
TOP = Path(__file__).resolve().parents[2]
# The account's name is known only to libnss_wrapper: every process of its desktop gets these.
NSS_WRAPPER_VARS = ("LD_PRELOAD", "NSS_WRAPPER_PASSWD", "NSS_WRAPPER_GROUP")
ACCOUNT = "formkit-desktop"


def nss_wrapper_library():
    """Where libnss_wrapper is, or None."""
    found = sorted(glob.glob("/usr/lib/*/libnss_wrapper.so")) + \
        [p for p in ("/usr/lib/libnss_wrapper.so", "/usr/lib64/libnss_wrapper.so") if os.path.exists(p)]
    return found[0] if found else None


def unused_id():
    """A number that is no account's uid, no group's gid and no running process's uid."""
    in_use = set()
    for entry in os.listdir("/proc"):
        try:
            in_use.add(os.stat(f"/proc/{entry}").st_uid)
        except OSError:
            continue
    while True:
        n = 0x10000000 + secrets.randbelow(0x40000000)
        try:
            pwd.getpwuid(n)
            continue
        except KeyError:
            pass
        try:
            grp.getgrgid(n)
            continue
        except KeyError:
            pass
        if n not in in_use:
            return n


def unprivileged_account(folder: Path, home: Path):
    """An account that exists only for this run: (uid, gid, environment).

    No account is added to the machine: the uid is one nobody has, and only the
    processes given the environment know its name, through libnss_wrapper
    reading the passwd and group files written here into the run's folder."""
    library = nss_wrapper_library()
    if library is None:
        raise CheckFailed("libnss_wrapper is missing: scripts/setup.sh --for-tests installs libnss-wrapper")
    uid = gid = unused_id()
    files = {"NSS_WRAPPER_PASSWD": (folder / "passwd", f"{ACCOUNT}:x:{uid}:{gid}:desktop checks:{home}:/usr/sbin/nologin\n"),
             "NSS_WRAPPER_GROUP": (folder / "group", f"{ACCOUNT}:x:{gid}:\n")}
    env = {"LD_PRELOAD": library}
    for var, (path, text) in files.items():
        write_new(path, text.encode(), 0o644)
        env[var] = str(path)
    return uid, gid, env


def remove_x_locks_of(uid):
    """X display lock files and sockets that the run's account left in /tmp (an X server
    that was killed): nobody else may have that uid, and no later run could remove them."""
    for folder, pattern in (("/tmp", ".X*-lock"), ("/tmp/.X11-unix", "X*")):
        for path in Path(folder).glob(pattern):
            try:
                info = os.lstat(path)
                if info.st_uid == uid and not stat.S_ISDIR(info.st_mode):
                    os.unlink(path)
            except OSError:
                continue


def write_new(path, data, mode=0o600):
    """Writes a file that must not exist yet; never through a link."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, mode)
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def copy_back(written: Path, dest: Path, owner: int):
    """Copies a file the account wrote to where the caller wants it.

    Only a regular file of that account's own is read, never through a link:
    whatever else sits there (a link to a file of root's, a hard link to one)
    is refused."""
    try:
        fd = os.open(written, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
    except FileNotFoundError:
        return False
    except OSError as error:
        raise CheckFailed(f"{written} is refused: {error.strerror}") from None
    with os.fdopen(fd, "rb") as f:
        info = os.fstat(f.fileno())
        if not stat.S_ISREG(info.st_mode) or info.st_uid != owner or info.st_nlink != 1:
            raise CheckFailed(f"{written} is refused: not a regular file of the account's own")
        data = f.read()
    dest.parent.mkdir(parents=True, exist_ok=True)
    tmp = dest.with_name(f".{dest.name}.{secrets.token_hex(4)}")
    write_new(tmp, data, 0o644)
    os.replace(tmp, dest)
    return True


def python_files_only(folder, names):
    """For shutil.copytree: leaves out all but the Python files and the folders that hold them."""
    return [name for name in names if name == "__pycache__"
            or not (name.endswith(".py") or os.path.isdir(os.path.join(folder, name)))]


def rerun_as_account(module, program, outputs=(), arguments=()):
    """Runs a check again as an unprivileged account and returns its exit status.

    Mozc's server refuses to run as root, and a session bus takes only its own
    user, so the whole desktop of such a check, reader included, runs as one
    account. The check is named by its module (its __spec__.name); the Python
    files of its package and of tests, and the program, are copied to where
    that account can read them (a clone under /root is out of its reach), and
    the module is run there. Arguments are passed on after the program, and outputs are the
    (option, file) pairs of files the check writes, copied back afterwards.
    Whatever the check leaves running is ended here, as root, by its marker."""
    marker = secrets.token_hex(8)
    keep = bool(os.environ.get("DESKTOP_CHECK_KEEP"))
    staging = Path(tempfile.mkdtemp(prefix="desktop-account-"))
    try:
        os.chmod(staging, 0o755)
        own = staging / "own"  # the account's: its scratch folders and the files it writes
        uid, gid, account_env = unprivileged_account(staging, own)
        # The same layout as at the top of the tree, where the module is run from.
        code = staging / "code"
        for package in dict.fromkeys(("tests", module.split(".")[0])):
            shutil.copytree(TOP / package, code / package, ignore=python_files_only)
        program_copy = staging / Path(program).name
        shutil.copy2(program, program_copy)
        own.mkdir(mode=0o700)
        os.chown(own, uid, gid)
        argv = ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", "--",
                sys.executable, "-B", "-m", module, str(program_copy), *arguments]
        for option, dest in outputs:
            argv += [option, str(own / Path(dest).name)]
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin", "LANG": "C.UTF-8", "HOME": str(own),
               "TMPDIR": str(own), MARKER_VAR: marker, **account_env,
               # The sanitizers' settings the check was given (its leak suppressions among them).
               **{key: value for key, value in os.environ.items() if key.startswith(("ASAN_", "UBSAN_", "LSAN_"))}}
        if keep:
            env["DESKTOP_CHECK_KEEP"] = "1"
        proc = subprocess.Popen(argv, env=env, cwd=code, stdin=subprocess.DEVNULL)
        old_term = signal.signal(signal.SIGTERM, raise_interrupt)
        try:
            status = proc.wait()
        finally:
            signal.signal(signal.SIGTERM, old_term)
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
            sweep(marker)
            remove_x_locks_of(uid)
        for _, dest in outputs:
            copy_back(own / Path(dest).name, Path(dest), uid)
        return status
    finally:
        if keep:
            print(f"staging kept in {staging}", file=sys.stderr)
        else:
            shutil.rmtree(staging, ignore_errors=True)
