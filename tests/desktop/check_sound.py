# SPDX-License-Identifier: MIT
"""Listens to the games: a private PulseAudio with a null sink records what dozi
and roded play while a player hits flies and matches words. Each hit and each
matched word is followed within 150 ms by a burst on the sink, a miss and the
time between are silent. On X11 (Xvfb) the player clicks and types through
xdotool; on Wayland (headless weston, which has no seat) dozi's targets are
pressed and roded's word is put into its text box through the accessibility
bus. Without a sound theme the X bell rings instead; with the desktop's event
sounds off a hit is silent. Without any sound server the same games play on,
with at most one line on stderr.

    python3 -m tests.desktop.check_sound x11|wayland|no-server DOZI RODED
"""

import argparse
import os
import time
import warnings

from tests.desktop import tables
from tests.harness.accessible import App, Atspi
from tests.harness.checking import CheckFailed, check, run_check, wait_for
from tests.harness.player import Player
from tests.desktop.plays import start_dozi, swat
from tests.harness import wayland
from tests.harness.session import Session
from tests.desktop.sound import Recording, SoundServer
from tests.desktop.windowcheck import names_of, wait_table

WITHIN = 0.150  # seconds from a player's action to the start of its sound
HITS = 3
WAYLAND_SOCKET = "wayland-sound"


# ---------------------------------------------------------------- the games

class AccessibleClicks:
    """Clicks through a control's press action on the accessibility bus (no seat to click with)."""

    def click(self, node):
        # at-spi 2.46 binds the action's name only under its old, deprecated name.
        name_of = getattr(Atspi.Action, "get_action_name", None) or Atspi.Action.get_name
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            names = [name_of(node.acc, i) for i in range(Atspi.Action.get_n_actions(node.acc))]
        check("Press" in names, f"{node!r} offers no press action, only {names}")
        Atspi.Action.do_action(node.acc, names.index("Press"))


def dozi_hits(session, program, rec, hits=HITS, env=None, heard=True, player=None, within=WITHIN):
    """Hits targets in dozi; with a recording, each hit is heard (or, heard False, not) and each miss is not."""
    app = App(session.desktop, program, "dozi", **(env or {}))
    player = player or Player(session.desktop)
    window, playing, _ = start_dozi(app, player)
    if rec:
        # Targets jumping and the countdown ticking make no sound.
        quiet_from = time.monotonic()
        time.sleep(1.2)
        rec.silent("dozi while nothing is hit", quiet_from, time.monotonic())
    delays = []
    deadline = time.monotonic() + 25
    while len(delays) < hits:
        check(time.monotonic() < deadline, f"dozi: only {len(delays)} hits in 25 s")
        clicked, scored = swat(app, window, player, playing)
        if clicked is None or not rec:
            delays += [0.0] if scored else []
            continue
        if scored and heard:
            delays.append(rec.heard("dozi: a hit", clicked, within))
            rec.wait_quiet()
        elif scored:
            rec.silent("dozi: a hit with event sounds off", clicked, clicked + 0.4)
            delays.append(0.0)
        else:
            rec.silent("dozi: a click that missed", clicked, clicked + 0.4)
    return app, delays


def box_text(app, window, match):
    app.read(window)
    return match["Text1"].text


def start_roded(app, player, typing):
    window = app.window(tables.RODED.caption)
    opening, playing = tables.RODED, tables.RODED_PLAYING
    if not isinstance(typing, KeyboardTyping):
        # On Wayland Qt draws the window's frame itself, and the playfield reaches
        # to its outer edge: its width is known only on screen (the window checks
        # measure it; here it only has to be there).
        opening = opening.with_rows(Picture1={"rect": None})
        playing = playing.with_rows(Picture1={"rect": None})
    match = wait_table(app, window, opening, "as it opens")
    if isinstance(typing, KeyboardTyping):
        player.focus("roded")
    for attempt in range(3):
        typing.enter(match, "スタート")
        try:
            return window, wait_table(app, window, playing, "after the start word", timeout=3)
        except CheckFailed:
            # xdotool types a kana by remapping a key, and now and then the X server
            # delivers the press before the new mapping: that character is lost.
            if attempt == 2 or not isinstance(typing, KeyboardTyping):
                raise
            player.key("ctrl+a", "BackSpace")
            wait_for("the box emptied", lambda: box_text(app, window, match) == "", timeout=3)


class KeyboardTyping:
    """Types through the X server, a character a key."""

    def __init__(self, player):
        self.player = player

    def enter(self, match, text):
        self.player.type(text, delay_ms=60)

    def begin_word(self, match, word):
        """All of the word but its last character, which finish_word types."""
        self.enter(match, word[:-1])

    def finish_word(self, match, word):
        self.enter(match, word[-1])


class AccessibleTyping:
    """Writes the box's whole text through the accessibility bus (no seat to type on)."""

    def enter(self, match, text):
        check(Atspi.EditableText.set_text_contents(match["Text1"].acc, text),
              f"the text box refused {text!r} from the accessibility bus")

    def begin_word(self, match, word):
        self.enter(match, word[:-1])

    def finish_word(self, match, word):
        self.enter(match, word)


def roded_match(session, program, rec, typing, env=None):
    """Matches a row's word in roded; with a recording, the match is heard."""
    app = App(session.desktop, program, "roded", **(env or {}))
    player = Player(session.desktop)
    window, match = start_roded(app, player, typing)
    if rec:
        # Rows advancing and the start word make no sound.
        quiet_from = time.monotonic()
        time.sleep(1.0)
        rec.silent("roded while no word matches", quiet_from, time.monotonic())
    word = match[tables.ROWS[0]].name
    # The word's last character completes it: the match is timed from there.
    typing.begin_word(match, word)
    wait_for(f"{word[:-1]} in the box", lambda: box_text(app, window, match) == word[:-1], timeout=5)
    score_before = names_of(app, window, match, ["Label3"])[0]
    for attempt in range(3):
        typed = time.monotonic()
        typing.finish_word(match, word)
        # A match scores (and empties the box, which for a one-character word such
        # as 雷 looks just as it did before); a lost key (see start_roded) leaves
        # both as they were, and only then is the character typed again.
        try:
            wait_for(f"the last character of {word} taken",
                     lambda: names_of(app, window, match, ["Label3"])[0] != score_before
                     or box_text(app, window, match) != word[:-1], timeout=1.5)
            break
        except CheckFailed:
            if attempt == 2:
                raise
    delay = rec.heard(f"roded: {word} matched", typed, WITHIN) if rec else 0.0
    score = wait_for("the score", lambda: (lambda s: s != "0" and s)(names_of(app, window, match, ["Label3"])[0]),
                     timeout=3)
    return app, word, score, delay


# ---------------------------------------------------------------- the runs

def stderr_lines(session, name):
    return [line for line in session.procs.log(name).splitlines() if line.strip()]


def heard_on_x11(dozi, roded):
    with Session() as session:
        server = SoundServer(session.desktop)
        server.start()
        rec = Recording(session.desktop, server)
        rec.start()
        # No sound theme: the X bell rings instead, which this server turns into sound.
        # First, before any bell sound sits in the server's sample cache.
        server.ring_x_bell()
        no_theme = session.scratch / "no-theme"
        no_theme.mkdir()
        app, _ = dozi_hits(session, dozi, rec, hits=2, env={"XDG_DATA_DIRS": str(no_theme)}, within=1.0)
        session.procs.stop(app.proc)
        said = stderr_lines(session, "dozi")
        check(len(said) == 1, "dozi without a sound theme should say so in one line on stderr, said:\n" + "\n".join(said))
        print(f"X11 dozi without a sound theme: two hits heard through the X bell; it said: {said[0]}")
        app, delays = dozi_hits(session, dozi, rec)
        session.procs.stop(app.proc)
        print("X11 dozi: hits heard after " + ", ".join(f"{d * 1000:.0f} ms" for d in delays))
        app, word, score, delay = roded_match(session, roded, rec, KeyboardTyping(Player(session.desktop)))
        session.procs.stop(app.proc)
        print(f"X11 roded: {word} scored {score}, heard after {delay * 1000:.0f} ms")
        # The desktop's event-sound setting off: hits score and stay silent.
        settings = session.desktop.home / ".config/glib-2.0/settings"
        settings.mkdir(parents=True)
        (settings / "keyfile").write_text("[org/gnome/desktop/sound]\nevent-sounds=false\n")
        app, _ = dozi_hits(session, dozi, rec, hits=2, env={"GSETTINGS_BACKEND": "keyfile"}, heard=False)
        session.procs.stop(app.proc)
        print("X11 dozi with event sounds off: two hits scored in silence")


def heard_on_wayland(dozi, roded):
    with Session() as session:
        desktop = session.desktop
        weston = desktop.procs.start("weston", wayland.weston_argv(WAYLAND_SOCKET),
                                     wayland.environment(desktop.runtime, desktop.env()))
        wayland.await_listening(weston, desktop.runtime, WAYLAND_SOCKET, lambda: desktop.procs.log("weston"))
        server = SoundServer(desktop)
        server.start()
        rec = Recording(desktop, server)
        rec.start()
        on_wayland = {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": WAYLAND_SOCKET, "DISPLAY": ""}
        app, delays = dozi_hits(session, dozi, rec, env=on_wayland, player=AccessibleClicks())
        session.procs.stop(app.proc)
        print("Wayland dozi: hits heard after " + ", ".join(f"{d * 1000:.0f} ms" for d in delays))
        _, word, score, delay = roded_match(session, roded, rec, AccessibleTyping(), env=on_wayland)
        print(f"Wayland roded: {word} scored {score}, heard after {delay * 1000:.0f} ms")


def plays_on_without_server(dozi, roded):
    with Session() as session:
        home = session.desktop.home
        # Nothing listens, and nothing may start a server on the program's behalf.
        (home / ".config/pulse").mkdir(parents=True, exist_ok=True)
        (home / ".config/pulse/client.conf").write_text("autospawn = no\n")
        app, _ = dozi_hits(session, dozi, None, hits=2)
        check(app.proc.poll() is None, "dozi ended after hits without a sound server")
        _, word, score, _ = roded_match(session, roded, None, KeyboardTyping(Player(session.desktop)))
        for name in ("dozi", "roded"):
            said = stderr_lines(session, name)
            check(len(said) <= 1, f"{name} without a sound server wrote {len(said)} lines on stderr:\n" + "\n".join(said))
            print(f"no sound server, {name} said: {said[0] if said else '(nothing)'}")
        print(f"no sound server: dozi scored two hits and roded scored {score} for {word}, both still running")


RUNS = {"x11": lambda a: heard_on_x11(a.dozi, a.roded), "wayland": lambda a: heard_on_wayland(a.dozi, a.roded),
        "no-server": lambda a: plays_on_without_server(a.dozi, a.roded)}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("run", choices=sorted(RUNS))
    parser.add_argument("dozi")
    parser.add_argument("roded")
    args = parser.parse_args()
    RUNS[args.run](args)


if __name__ == "__main__":
    os.environ.setdefault("PYTHONDONTWRITEBYTECODE", "1")
    run_check(main)
