# SPDX-License-Identifier: MIT
"""A game listed in games.list without its pieces stops configure with the
project's own words: a copy of the tree gets a fifth game that is only a folder,
and configuring it must fail naming that game and each piece it lacks.
    python3 -m tests.layers.check_pieces SOURCE_DIR CMAKE"""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# The tree beside the games' folders, which games.list names.
PARTS = ["CMakeLists.txt", "games.list", "cmake", "common", "tests", "packaging", "bench", "scripts"]
EXPECTED = ["games.list lists Cardy (cards/), but it lacks:", "its scalable icon", "its 48x48 icon",
            "its 256x256 icon", "its menu entry", "its metadata", "its manual page", "its Japanese manual page",
            "its benchmark program (bench/games/Cardy_bench.cpp)", "its window table CARDY in tests/desktop/tables.py",
            "its window check", "its speech play in tests/desktop/check_speech.py",
            "its exit scenarios in tests/exits/CMakeLists.txt",
            "its exit scenarios' steps in tests/exits/exits.py (def cardy_...)",
            "its layout test (addLayoutRows(tables::CARDY...) in cards/tests)",
            "its busiest and idle states", "its screenshots"]


def folders(source):
    """The games' folders, from games.list."""
    lines = (source / "games.list").read_text(encoding="utf-8").splitlines()
    return [line.split()[1] for line in lines if line.strip() and not line.startswith("#")]


def main():
    source, cmake = Path(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="pieces-check-") as scratch:
        tree = Path(scratch) / "tree"
        tree.mkdir()
        for part in PARTS + folders(source):
            src = source / part
            if src.is_dir():
                shutil.copytree(src, tree / part, ignore=shutil.ignore_patterns("build*"))
            else:
                shutil.copy2(src, tree / part)
        # A fifth game: Pelkora's folder under another name, and nothing else.
        shutil.copytree(source / "slot", tree / "cards")
        lists = tree / "cards" / "CMakeLists.txt"
        lists.write_text(lists.read_text().replace("add_game(Pelkora", "add_game(Cardy"))
        with open(tree / "games.list", "a") as games:
            games.write("Cardy       cards\n")
        run = subprocess.run([cmake, "-S", str(tree), "-B", str(Path(scratch) / "build")],
                             capture_output=True, text=True)
        output = " ".join((run.stdout + run.stderr).split())
        if run.returncode == 0:
            sys.exit("FAILED: configure accepted a game without its pieces")
        missing = [e for e in EXPECTED if e not in output]
        if missing:
            sys.exit(f"FAILED: configure failed without naming {missing}:\n{run.stderr[-3000:]}")
    print("configure stops on a listed game without its pieces and names each one")


if __name__ == "__main__":
    main()
