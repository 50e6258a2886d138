# SPDX-License-Identifier: MIT
"""The machine's account databases before and after the desktop checks.

    python3 -m tests.desktop.accounts record FILE    notes a digest of each database in FILE
    python3 -m tests.desktop.accounts compare FILE   fails unless each is byte for byte as noted

The desktop checks may run as root, and must leave the machine's accounts as
they found them. A database this user may not read (shadow, as an ordinary
user) is compared by its size, modification time and inode instead.
"""

import hashlib
import json
import os
import sys

DATABASES = ("/etc/passwd", "/etc/group", "/etc/shadow", "/etc/gshadow")


def state(path):
    try:
        with open(path, "rb") as f:
            return "sha256:" + hashlib.sha256(f.read()).hexdigest()
    except FileNotFoundError:
        return "absent"
    except PermissionError:
        info = os.stat(path)
        return f"stat:{info.st_size}:{info.st_mtime_ns}:{info.st_ino}"


def main():
    action, record = sys.argv[1], sys.argv[2]
    now = {path: state(path) for path in DATABASES}
    if action == "record":
        fd = os.open(record, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_NOFOLLOW, 0o600)
        with os.fdopen(fd, "w") as f:
            json.dump(now, f)
        print("noted: " + ", ".join(f"{p} ({s.split(':')[0]})" for p, s in now.items()))
        return 0
    with open(record) as f:
        before = json.load(f)
    os.unlink(record)
    changed = [path for path in DATABASES if before.get(path) != now[path]]
    if changed:
        print("FAILED: changed while the desktop checks ran: " + ", ".join(changed), file=sys.stderr)
        return 1
    print("unchanged: " + ", ".join(DATABASES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
