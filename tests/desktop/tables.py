# SPDX-License-Identifier: MIT
"""The games' window tables as a screen reader finds them once the window has opened.

Places and sizes are in twips from the corner of the control's container;
captions are the ones the window shows after its load step.

A game's tables are named after its program (games.list): DOZI, and for its
other windows and states DOZI_... (of_game); the layout tests of that game get
those, and no other game's (tables_header.py).
"""

from tests.desktop.tablerows import BUTTON, FRAME, LABEL, OPTION, PICTURE, TEXT, Row, Table

# ---------------------------------------------------------------- Pelkora

PELKORA = Table(
    caption="スロット", client=(4680, 4755), menu=("役(click)",), maximize_box=False,
    rows=(
        # The load step shows the reels 1, 2, 3 in place of the design captions.
        Row("Label1", LABEL, "1", (840, 240, 720, 1455)),
        Row("Label2", LABEL, "2", (1920, 240, 720, 1455)),
        Row("Label3", LABEL, "3", (3000, 240, 720, 1455)),
        Row("Command1", BUTTON, "停", (840, 1920, 615, 495), hidden=True),
        Row("Command2", BUTTON, "停", (1973, 1920, 615, 495), hidden=True),
        Row("Command3", BUTTON, "停", (3053, 1920, 615, 495), hidden=True),
        Row("Command4", BUTTON, "スタート", (1200, 2520, 2175, 495)),
        Row("Frame1", FRAME, "掛け金", (240, 3360, 1815, 1095)),
        Row("Option1", OPTION, "1", (120, 360, 375, 255), "Frame1", checked=False),
        Row("Option2", OPTION, "2", (600, 360, 375, 255), "Frame1", checked=False),
        Row("Option3", OPTION, "3", (1080, 360, 375, 255), "Frame1", checked=False),
        Row("Option4", OPTION, "4", (360, 720, 375, 255), "Frame1", checked=False),
        Row("Option5", OPTION, "5", (960, 720, 375, 255), "Frame1", checked=True),
        Row("Label7", LABEL, "支払い", (2483, 3990, 615, 255)),
        Row("Label5", LABEL, "0", (3360, 3960, 165, 315), auto_size=True),
        Row("Label6", LABEL, "所持金", (2520, 4387, 540, 180), auto_size=True),
        Row("Label4", LABEL, "100", (3240, 4320, 495, 315), auto_size=True),
    ))

PELKORA_PAYTABLE = Table(
    caption="役", client=(4680, 3195),
    rows=(
        Row("Label1", LABEL, "ぞろ目\u3000\u3000\u3000 \u3000\u3000×50", (480, 240, 3735, 375)),
        Row("Label2", LABEL, "スリーセブン\u3000\u3000×70", (480, 900, 3735, 375)),
        Row("Label3", LABEL, "数字続き\u3000\u3000\u3000\u3000×60", (480, 1560, 3735, 375)),
        Row("Label4", LABEL, "(小さい数から大きい数のみ)", (360, 1920, 2655, 255)),
    ))

# ---------------------------------------------------------------- roded

# The load step moves the playfield to the corner, widens it to the window's outer
# width (no frame without a window manager: the client width) and puts seven hyphens
# in the rows; the rows keep their design size.
RODED = Table(
    caption="roded", client=(10245, 4785), maximize_box=False,
    rows=(
        Row("Picture1", PICTURE, "言葉の流れる場", (0, 0, 10245, 3615)),
        *(Row(f"Label1({i})", LABEL, "-------", (0, 360 + 720 * i, 1185, 465), "Picture1") for i in range(4)),
        Row("Label4", LABEL, "Hp", (120, 3600, 495, 405), hidden=True, auto_size=True),
        Row("hp", LABEL, "↓\u201dスタート\u201dっていれてね", (600, 3600, 4125, 360), auto_size=True),
        Row("Label2", LABEL, "すこあ", (9120, 3600, 660, 225), auto_size=True),
        Row("Label3", LABEL, "0", (8520, 3840, 1455, 375)),
        Row("Text1", TEXT, "\u201dスタート\u201dっていれてね", (600, 4080, 6135, 480), text=""),
    ))

ROWS = tuple(f"Label1({i})" for i in range(4))

# Playing: six lives, the title of the lives shown, the rows anywhere along their line.
RODED_PLAYING = RODED.with_rows(
    Label4={"hidden": False},
    hp={"caption": "★★★★★★", "rect": (600, 3600, None, None)},
    **{row: {"caption": None, "rect": None} for row in ROWS})

# ---------------------------------------------------------------- dozi

DOZI = Table(
    caption="dud", client=(6690, 5610), maximize_box=False,
    rows=(
        Row("Command1", BUTTON, "スタート", (4320, 1080, 1455, 375), font=(12, True, False)),
        Row("Picture1", PICTURE, "虫の場", (240, 1680, 5775, 3855), font=(12, False, False)),
        Row("Label1", LABEL, "蝿", (0, 0, 585, 555), "Picture1", hidden=True, auto_size=True, font=(27.75, True, False)),
        Row("Label2", LABEL, "蚊", (1680, 120, 585, 555), "Picture1", hidden=True, auto_size=True, font=(27.75, True, False)),
        Row("Label3", LABEL, "蜂", (3360, 240, 585, 555), "Picture1", hidden=True, auto_size=True, font=(27.75, True, False)),
        Row("Label5", LABEL, "点", (120, 120, 285, 315), auto_size=True, font=(14.25, False, False)),
        Row("Label4", LABEL, "0", (480, 120, 1245, 315), font=(15.75, False, False)),
        Row("Label7", LABEL, "Ｔｉｍｅ", (2640, 360, 645, 240), auto_size=True, font=(12, True, True)),
        Row("Label6", LABEL, "00", (2520, 600, 960, 960), font=(48, False, False)),
        Row("Label8", LABEL, "ハイスコア", (4320, 120, 855, 195), auto_size=True, font=(9.75, False, False)),
        Row("Label9", LABEL, "0", (5160, 120, 1245, 315), font=(15.75, False, False)),
    ))

TARGETS = {"Label1": ("蝿", 400), "Label2": ("蚊", 300), "Label3": ("蜂", 500)}

# ---------------------------------------------------------------- dido

DIDO = Table(
    caption="dido", client=(10050, 5415),
    rows=(
        Row("Text1", TEXT, "Lv.", (9240, 4830, 495, 330), text="1", font=(11.25, True, False)),
        Row("lvlabel", LABEL, "Lv.", (7440, 360, 975, 735), hidden=True, font=(36, False, False)),
        Row("Label1", LABEL, "Lv.", (8880, 4920, 360, 240), auto_size=True, font=(12, True, False)),
        Row("title", LABEL, 'push "S"key!!', (5520, 3360, 4155, 720), auto_size=True, font=(36, False, False)),
        Row("lv", LABEL, "00", (8280, 360, 975, 735), hidden=True, font=(36, True, True)),
        # The load step empties the arrow row.
        Row("nyuryoku", LABEL, "", (120, 4200, 9855, 615), hidden=True, font=(26.25, True, False)),
        Row("yajirusi", LABEL, "", (120, 2040, 9735, 615), hidden=True, font=(24, False, False)),
    ))

# Level 0 started: the title screen gone, the level, the arrow row and the answer row shown.
DIDO_LEVEL0 = DIDO.with_rows(
    Text1={"hidden": True, "text": None}, Label1={"hidden": True}, title={"hidden": True},
    lvlabel={"hidden": False}, lv={"hidden": False, "caption": "0"},
    nyuryoku={"hidden": False}, yajirusi={"hidden": False, "caption": None})


def of_game(program):
    """The program's tables, by name: the one named after it (its main window as it
    opens) first, then those named after it with a suffix."""
    prefix = program.upper()
    found = {name: table for name, table in globals().items()
             if isinstance(table, Table) and (name == prefix or name.startswith(prefix + "_"))}
    return dict(sorted(found.items(), key=lambda item: item[0] != prefix))
