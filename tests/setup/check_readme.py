# SPDX-License-Identifier: MIT
"""The README's soak command, run as written on a built tree, so that it stays true.

    python3 -m tests.setup.check_readme SOURCE BUILD

The command is read from the README's code block that builds build-sanitize:
its first line must configure with an option the tree has; the rest (the soak
itself) runs in bash with the tree's build folder for build-sanitize and a few
hundred actions for a million. Each game's random play must run and pass
(QtTest's "Totals" line with 0 failed), the command end with status 0 and say
nothing of a failed soak. A soak that is made to fail must be told by the
command's own last line.
"""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

ACTIONS = "300"


def soak_block(readme):
    blocks = re.findall(r"```sh\n(.*?)```", readme, re.S)
    found = [b for b in blocks if "GAMES_SOAK_ACTIONS" in b and "build-sanitize" in b]
    if len(found) != 1:
        sys.exit(f"the README has {len(found)} code blocks with the soak command, not one")
    return found[0]


def run(command, build, scratch, actions):
    body = command.replace("cd build-sanitize", f"cd '{build}'", 1).replace("GAMES_SOAK_ACTIONS=1000000",
                                                                          f"GAMES_SOAK_ACTIONS={actions}")
    runtime = Path(scratch) / "run"
    runtime.mkdir(mode=0o700, exist_ok=True)
    return subprocess.run(["bash", "-c", body], cwd=scratch, capture_output=True, text=True, timeout=600,
                          env={"PATH": "/usr/bin:/bin", "HOME": scratch, "LANG": "C.UTF-8",
                               "XDG_RUNTIME_DIR": str(runtime)})


def main():
    source, build = Path(sys.argv[1]), Path(sys.argv[2]).resolve()
    block = soak_block((source / "README.md").read_text())
    configure, _, soak = block.partition("\n")
    options = re.findall(r"-D(\w+)=", configure)
    tree = (source / "CMakeLists.txt").read_text()
    for option in options:
        if f"option({option} " not in tree:
            sys.exit(f"the README configures with -D{option}, an option CMakeLists.txt does not have")
    if "cd build-sanitize" not in soak or "GAMES_SOAK_ACTIONS=1000000" not in soak:
        sys.exit("the soak command no longer reads 'cd build-sanitize' and GAMES_SOAK_ACTIONS=1000000")
    programs = re.findall(r"\b[\w/]+_randomplay\b", soak)
    with tempfile.TemporaryDirectory(prefix="games-readme-") as scratch:
        result = run(soak, build, scratch, ACTIONS)
        out = result.stdout + result.stderr
        totals = re.findall(r"^Totals: \d+ passed, (\d+) failed", out, re.M)
        if result.returncode != 0 or "a soak failed" in out or len(totals) != len(programs) or \
                any(t != "0" for t in totals) or len(programs) < 4:
            sys.exit(f"the README's soak of {programs} ended with status {result.returncode} and "
                     f"{len(totals)} totals {totals}:\n{out[-5000:]}")
        print(f"the README's soak ran {len(programs)} random plays, {ACTIONS} actions each: all passed")
        # A soak that fails (here: one that cannot start) is told by the command.
        broken = soak.replace(programs[0], programs[0] + "_missing", 1)
        result = run(broken, build, scratch, ACTIONS)
        if "a soak failed" not in result.stdout + result.stderr:
            sys.exit("the README's soak command says nothing when a soak fails:\n" + result.stdout + result.stderr)
        print("a soak that fails is told: " + [l for l in result.stdout.splitlines() if "a soak failed" in l][0])


if __name__ == "__main__":
    main()
