# SPDX-License-Identifier: MIT
"""The rules' numbers where they are written again outside the build: each copy
below must read as the rules headers have it now, so that changing a rule fails
here, naming every place still to change. (The manual pages and the metadata
take the numbers from the headers as they are built: nothing to check there.)
    python3 -m tests.layers.check_rule_copies SOURCE_DIR"""

import re
import string
import sys
from pathlib import Path

WORDS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"]

# program, file, phrase: {kName} is the rules header's number ({kA+kB}: a sum of
# them, as the text tells it), {kName:s} a number of milliseconds in seconds,
# {kName:word} the number in English words
# ({kName:seconds_word} milliseconds as seconds in words). White
# space is compared folded, so a phrase may run over a line break.
COPIES = [
    ("Pelkora", "README.md", "You start with {kStartingMoney}. Pick a bet of 1 to {kHighestBet},"),
    ("Pelkora", "README.md", "Three equal digits pay {kEqualDigitsFactor} × the bet, three sevens {kThreeSevensFactor} ×,"),
    ("Pelkora", "README.md", "(such as 4 5 6) {kRunFactor} ×."),
    ("Pelkora", "README.md", '("しょじきん {kStartingMoney-kHighestBet}、かけきん {kHighestBet}")'),
    ("Pelkora", "README.md", '("7、7、7、すりーせぶん、しはらい {kThreeSevensFactor*kHighestBet}"'),
    ("roded", "README.md", "to score {kBasePoints}, {kBasePoints+kBonusPoints} or {kBasePoints+2*kBonusPoints} points"),
    ("roded", "README.md", 'with the stars left ("みす {kLives-2}")'),
    ("roded", "README.md", "costs one of your {kLives:word} stars"),
    ("dozi", "README.md", "a {kGameSeconds}-second swatting game. Click スタート: the time shows {kGameSeconds}"),
    ("dozi", "README.md", "A fly 蝿 ({kFlyPoints} points), a mosquito 蚊 ({kMosquitoPoints}) and a bee 蜂 ({kBeePoints})"),
    ("dozi", "README.md", "every {kFlyJumpInterval:s}, {kMosquitoJumpInterval:s} and {kBeeJumpInterval:s} seconds."),
    ("dozi", "README.md", '("しゅうりょう。とくてん {kFlyPoints+kMosquitoPoints+kBeePoints}、'
                          'はいすこあ {kFlyPoints+kMosquitoPoints+kBeePoints}")'),
    ("dido", "README.md", "until the row holds {kArrowsAboveLevel:word} more than the level; "
                          "{kHideTick*kHideTicks:seconds_word} seconds later"),
    ("dido", "README.md", '("れべる 3"); each arrow as it shows (うえ, した, みぎ, ひだり), alone, within its second; '
                          '"にゅうりょく {3+kArrowsAboveLevel}こ"'),
    ("dozi", "tests/desktop/tables.py", 'TARGETS = {{"Label1": ("蝿", {kFlyPoints}), "Label2": ("蚊", {kMosquitoPoints}), '
                                        '"Label3": ("蜂", {kBeePoints})}}'),
    ("dozi", "tests/desktop/check_speech.py", '["Label4"])[0] == "{kBeePoints}"'),
    ("dozi", "tests/desktop/check_windows.py", "JUMP_TWIPS = ({kJumpWidth}, {kJumpHeight})"),
]


class RuleFormatter(string.Formatter):
    def get_field(self, field_name, args, kwargs):
        # A field is a rule's name, or a sum or product of names and whole numbers.
        if not re.fullmatch(r"[A-Za-z0-9_+*-]+", field_name):
            raise ValueError(f"{field_name!r} is not a sum or product of the rules' names")
        return eval(field_name, {"__builtins__": {}}, kwargs), field_name

    def format_field(self, value, kind):
        if kind == "seconds_word":
            kind, value = ("word", value // 1000) if value % 1000 == 0 else ("s", value)
        if kind == "s":
            return f"{value / 1000:g}"
        if kind == "word":
            return WORDS[value] if 0 <= value < len(WORDS) else str(value)
        return super().format_field(value, kind)


def games(source):
    """program -> folder, from games.list."""
    found = {}
    for line in (source / "games.list").read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            program, folder = line.split()
            found[program] = folder
    return found


def rule_numbers(source, folder):
    """The named integers of the game's rules headers."""
    numbers = {}
    for header in sorted((source / folder).glob("*rules.h")):
        for name, value in re.findall(r"^constexpr int (k\w+) = (-?\d+);", header.read_text(encoding="utf-8"),
                                      re.MULTILINE):
            numbers[name] = int(value)
    return numbers


def main():
    source = Path(sys.argv[1])
    folders = games(source)
    formatter = RuleFormatter()
    texts = {}
    stale = []
    for program, file, phrase in COPIES:
        numbers = rule_numbers(source, folders[program])
        expected = " ".join(formatter.format(phrase, **numbers).split())
        if file not in texts:
            texts[file] = " ".join((source / file).read_text(encoding="utf-8").split())
        if expected not in texts[file]:
            stale.append(f"{file}: {program}'s rules say {expected!r}")
    if stale:
        sys.exit("FAILED: a copy of a rule's number no longer reads as the rules headers have it "
                 "(docs/ARCHITECTURE.md, \"Changing a rule\"):\n  " + "\n  ".join(stale))
    print(f"{len(COPIES)} copies of the rules' numbers read as the rules headers have them")


if __name__ == "__main__":
    main()
