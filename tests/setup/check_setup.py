# SPDX-License-Identifier: MIT
"""The set-up (scripts/setup.sh) on unusual machines.

Each case runs the set-up of a copy of the tree, or of the tree itself with a
build folder of the case's own, under a PATH made for it: links to the
machine's programs with some left out, and stand-ins for apt-get, dpkg-query
and sudo that record what they are asked. Nothing is installed.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
PACKAGE_TOOLS = {"apt-get", "apt", "dpkg", "dpkg-query", "sudo"}
COMPILER = re.compile(r"(^|-)(c\+\+|g\+\+|clang\+\+)(-[0-9.]+)?$")
IME_PACKAGES = [f"{framework}-{engine}" for framework in ("fcitx", "fcitx5", "ibus")
                for engine in ("mozc", "anthy", "skk", "kkc")]


class Machine:
    """A scratch folder with a PATH of its own."""

    def __init__(self, scratch: Path, leave_out=lambda name: False):
        self.scratch = scratch
        self.bin = scratch / "bin"
        self.bin.mkdir()
        for folder in os.environ.get("PATH", "/usr/bin:/bin").split(":"):
            if not os.path.isdir(folder):
                continue
            for name in os.listdir(folder):
                target = Path(folder) / name
                link = self.bin / name
                if name in PACKAGE_TOOLS or leave_out(name) or link.exists() or link.is_symlink():
                    continue
                if target.is_file() and os.access(target, os.X_OK):
                    link.symlink_to(target)
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("GAMES_BUILD_DIR", "GAMES_CMAKE_ARGS", "CXX", "MAKEFLAGS")}
        self.env.update(PATH=str(self.bin), LANG="C.UTF-8")

    def program(self, name, text):
        path = self.bin / name
        if path.is_symlink():
            path.unlink()
        path.write_text("#!/bin/sh\n" + text)
        path.chmod(0o755)

    def setup(self, tree: Path, *args, build=None, timeout=600):
        env = dict(self.env)
        if build:
            env["GAMES_BUILD_DIR"] = str(build)
        return subprocess.run([str(tree / "scripts/setup.sh"), *args], env=env, capture_output=True, text=True,
                              timeout=timeout, stdin=subprocess.DEVNULL)


def copy_source(where: Path):
    """This source tree, without its build trees, git folder and caches, into where."""
    shutil.copytree(ROOT, where, dirs_exist_ok=True, symlinks=True,
                    ignore=lambda folder, names: [n for n in names if Path(folder) == ROOT and (
                        n.startswith("build") or n in (".git", ".cache"))] + ["__pycache__"])


class Case(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="setup-check-"))
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)

    def folder(self, name):
        path = self.scratch / name
        path.mkdir()
        return path


class WithoutApt(Case):
    """No apt-get: the set-up looks for each piece itself and names what is missing."""

    def test_pieces(self):
        qt_hidden = 'exec %s -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON "$@"\n' % shutil.which("cmake")
        no_fonts = "<fontconfig></fontconfig>\n"
        cases = [  # name, programs left out, cmake stand-in, fontconfig file, what it must name
            ("no C++ compiler", COMPILER.search, None, None, ["a C++ compiler"]),
            ("no CMake", lambda n: n == "cmake", None, None, ["CMake"]),
            ("no make", lambda n: n in ("make", "ninja"), None, None, ["make (or ninja)"]),
            ("no Qt 6", lambda n: False, qt_hidden, None, ["Qt 6 Widgets", "Qt 6 Test"]),
            ("no Japanese font", lambda n: False, None, no_fonts, ["a Japanese font"]),
            ("no fontconfig", lambda n: n == "fc-list", None, None, ["fontconfig (fc-list)"]),
            ("nothing", lambda n: COMPILER.search(n) or n in ("cmake", "make", "ninja"), None, no_fonts,
             ["a C++ compiler", "CMake", "make (or ninja)", "a Japanese font"]),
        ]
        for name, leave_out, cmake, fonts, named in cases:
            with self.subTest(name):
                machine = Machine(self.folder(name.replace(" ", "-")), leave_out)
                if cmake:
                    machine.program("cmake", cmake)
                if fonts:
                    (machine.scratch / "fonts.conf").write_text(fonts)
                    machine.env["FONTCONFIG_FILE"] = str(machine.scratch / "fonts.conf")
                build = machine.scratch / "build"
                run = machine.setup(ROOT, build=build)
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertIn("apt-get is not here", run.stderr)
                listed = [line.strip() for line in run.stderr.splitlines() if line.startswith("  ")]
                self.assertEqual(len(listed), len(named), run.stderr)
                for piece, line in zip(named, listed):
                    self.assertTrue(line.startswith(piece), f"{line!r} does not name {piece!r}")
                self.assertNotIn("command not found", run.stderr)
                self.assertFalse(build.exists(), "configured although pieces are missing")

    def test_everything_there(self):
        machine = Machine(self.folder("machine"))
        build = self.scratch / "build"
        run = machine.setup(ROOT, "formkit", build=build)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertTrue((build / "common/libformkit.a").is_file(), run.stdout)


class WithApt(Case):
    """With apt-get: only what is missing, said and why, non-interactive through sudo."""

    def machine(self, name, missing):
        machine = Machine(self.folder(name), lambda n: n == "cmake")  # stops the set-up after installing
        log = machine.scratch / "apt.log"
        machine.program("dpkg-query", 'for p; do :; done\ncase " %s " in *" $p "*) exit 1;; esac\necho installed\n'
                        % " ".join(missing))
        machine.program("apt-get", f'echo "DEBIAN_FRONTEND=${{DEBIAN_FRONTEND:-}} $*" >>"{log}"\n')
        # As sudo does by default: the command gets a fresh environment.
        machine.program("sudo", 'exec env -i PATH="$PATH" "$@"\n')
        machine.program("id", "echo 1000\n")
        return machine, log

    def test_installs(self):
        all_ime = IME_PACKAGES
        cases = [  # name, args, packages missing, installed by apt-get, said
            ("a missing tool for the tests", ["--for-tests"], ["xauth", "libnss-wrapper"],
             ["xauth", "libnss-wrapper"], ["xauth — the tests' X servers"]),
            ("roded, no Japanese input method", ["roded"], all_ime + ["fcitx5"], ["fcitx5", "fcitx5-mozc"],
             ["this machine has none", "installing fcitx5 with Mozc"]),
            ("roded, Anthy for ibus", ["roded"], [p for p in all_ime if p != "ibus-anthy"], [], []),
            ("roded, SKK for fcitx", ["roded"], [p for p in all_ime if p != "fcitx-skk"], [], []),
            ("dozi, no input method", ["dozi"], all_ime, [], []),
        ]
        for name, args, missing, installed, said in cases:
            with self.subTest(name):
                machine, log = self.machine(name.replace(" ", "-").replace(",", ""), missing)
                run = machine.setup(ROOT, *args, build=machine.scratch / "build")
                calls = log.read_text().splitlines() if log.exists() else []
                if installed:
                    self.assertEqual(len(calls), 2, calls)
                    self.assertTrue(all(c.startswith("DEBIAN_FRONTEND=noninteractive ") for c in calls), calls)
                    self.assertRegex(calls[0], r" update\b")
                    self.assertEqual(calls[1].split()[-len(installed):], installed)
                    self.assertIn("through sudo", run.stdout)
                else:
                    self.assertEqual(calls, [])
                    self.assertNotIn("input method", run.stdout + run.stderr)
                for text in said:
                    self.assertIn(text, run.stdout)


class MovedClone(Case):
    """A build tree made for another source folder is made anew; a change in the new place is compiled."""

    def clone(self, where: Path):
        copy_source(where)
        return where

    def change(self, tree: Path, marker):
        source = tree / "common/formkit/look.cpp"  # in the toolkit library, which every game links
        source.write_text(source.read_text() + f'\nextern const char kBuildMarker[];\n'
                                                f'const char kBuildMarker[] = "{marker}";\n')

    def built_with(self, tree: Path, marker):
        return marker.encode() in (tree / "build/common/libformkit.a").read_bytes()

    def test_moved_and_copied(self):
        machine = Machine(self.folder("machine"))
        first = self.clone(self.folder("a") / "games")
        run = machine.setup(first, "formkit")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)

        cases = [  # name, how the clone comes to its new place
            ("copied, the old one still there", lambda old, new: shutil.copytree(old, new, symlinks=True)),
            ("moved, the old one gone", shutil.move),
        ]
        for name, bring in cases:
            with self.subTest(name):
                tree = self.folder(name.split(",")[0]) / "games"
                bring(first, tree)
                marker = f"changed in the {name.split(',')[0]} clone"
                self.change(tree, marker)
                run = machine.setup(tree, "formkit")
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertIn("making it anew", run.stdout)
                self.assertTrue(self.built_with(tree, marker), "the change was not compiled")
                cache = (tree / "build/CMakeCache.txt").read_text()
                self.assertIn(f"CMAKE_HOME_DIRECTORY:INTERNAL={tree}\n", cache)
                if first.exists():
                    self.assertFalse(self.built_with(first, marker))

        # Set up again where it is: nothing is made anew.
        run = machine.setup(tree, "formkit")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertNotIn("making it anew", run.stdout)


class GamesList(Case):
    """games.list is the one list of the games: a listed game whose folder is missing,
    or a line that is not "program folder", stops CMake and ./play with its name."""

    def tree(self, games_list, name="games"):
        tree = self.folder(name)
        copy_source(tree)
        (tree / "games.list").write_text(games_list)
        return tree

    CASES = [  # name, what games.list holds, what both must say
        ("listed folder missing", "Pelkora slot\nkendama kendama\n",
         "games.list names kendama in kendama/, which has no CMakeLists.txt"),
        ("folder not given", "Pelkora slot\nkendama\n", "games.list: 'kendama"),
    ]

    def test_a_bad_list_stops_cmake_and_play(self):
        for name, games_list, said in self.CASES:
            with self.subTest(name):
                tree = self.tree(games_list, name.replace(" ", "-"))
                configure = subprocess.run(["cmake", "-S", str(tree), "-B", str(tree / "build")],
                                           capture_output=True, text=True, timeout=300, stdin=subprocess.DEVNULL)
                self.assertNotEqual(configure.returncode, 0)
                self.assertIn(said, " ".join((configure.stdout + configure.stderr).split()))
                play = subprocess.run([str(tree / "play"), "Pelkora"], capture_output=True, text=True,
                                      timeout=60, stdin=subprocess.DEVNULL)
                self.assertEqual(play.returncode, 1, play.stdout + play.stderr)
                self.assertIn(said, play.stderr)
                self.assertFalse((tree / "build" / "slot" / "Pelkora").exists(), "./play built from a bad list")

    def test_play_lists_the_games_of_the_list(self):
        tree = self.tree("Pelkora slot\ndido arrows\n")
        play = subprocess.run([str(tree / "play")], capture_output=True, text=True, timeout=60,
                              stdin=subprocess.DEVNULL)
        self.assertEqual(play.returncode, 2)
        self.assertEqual(play.stderr.split()[-2:], ["Pelkora", "dido"])


class QuietPlay(Case):
    """./play's build: one line when it has work to do, nothing when it has none,
    the whole log when it fails; a release hardened as Debian's packages are."""

    def play(self, tree: Path, build: Path, *args):
        env = {key: value for key, value in os.environ.items()
               if key not in ("GAMES_BUILD_DIR", "GAMES_CMAKE_ARGS", "MAKEFLAGS")}
        env.update(GAMES_PLAY_BUILD_DIR=str(build), LANG="C.UTF-8")
        return subprocess.run([str(tree / "play"), *args], env=env, capture_output=True, text=True,
                              timeout=900, stdin=subprocess.DEVNULL)

    def test_first_and_later_starts(self):
        tree = self.folder("games")  # a copy: nothing changes its sources between the two starts
        copy_source(tree)
        build = self.scratch / "release"
        first = self.play(tree, build, "dozi", "--version")
        self.assertEqual(first.returncode, 0, first.stdout + first.stderr)
        said, *version = first.stdout.splitlines()
        self.assertTrue(said.startswith("Building the games"), first.stdout)
        self.assertTrue(version and version[0].startswith("dozi "), first.stdout)
        self.assertEqual(first.stderr, "")
        self.assertIn("Built target dozi", (build / "setup.log").read_text())

        later = self.play(tree, build, "dozi", "--version")
        self.assertEqual((later.returncode, later.stdout.splitlines(), later.stderr), (0, version, ""))

        if shutil.which("dpkg-buildflags"):
            program = next(build.glob("*/dozi"))
            dynamic = subprocess.run(["readelf", "-d", str(program)], capture_output=True, text=True).stdout
            self.assertIn("BIND_NOW", dynamic)

    def test_a_failed_build_shows_its_log(self):
        tree = self.folder("games")
        copy_source(tree)
        source = next((tree / "common").rglob("numbers.cpp"))  # the toolkit's, which every game links
        source.write_text(source.read_text() + "\nthis line is no C++;\n")
        run = self.play(tree, self.scratch / "release", "dozi", "--version")
        self.assertNotEqual(run.returncode, 0)
        self.assertEqual(len(run.stdout.splitlines()), 1, run.stdout)
        self.assertIn("the build failed; its whole log", run.stderr)
        self.assertIn("numbers.cpp", run.stderr)
        self.assertIn("Building CXX object", run.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
