// SPDX-License-Identifier: MIT
#include "arrowwindow.h"

#include "arrowrules.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace arrows {

using namespace formkit;

namespace {
const QColor kWhite = rgb(255, 255, 255);
const QColor kGrey = rgb(100, 100, 100);
// Clear pixels between the level's digits and "Lv." or the edge of its box.
constexpr int kLevelGap = 3;
}  // namespace

ArrowWindow::ArrowWindow(Runtime runtime)
    : Form(runtime, {.caption = "dido", .clientWidth = 10050, .clientHeight = 5415, .keyPreview = true}),
      // A tick a millisecond could not be seen: the title steps once a screen refresh,
      // through every one of its colours in under a second.
      Timer3(*this, {.interval = kTitleTick, .enabled = true, .drawPaced = true}),
      Timer2(*this, {.interval = kHideTick}),
      Text1(*this, {.text = "1",
                    .rect = {9240, 4830, 495, 330},
                    .font = FontSpec{11.25, true},
                    .align = Qt::AlignRight,
                    .maxLength = 2}),
      Timer1(*this, {.interval = kArrowInterval}),
      lvlabel(*this, {.caption = "Lv.", .rect = {7440, 360, 975, 735}, .font = FontSpec{36}, .visible = false}),
      Label1(*this, {.caption = "Lv.",
                     .rect = {8880, 4920, 360, 240},
                     .font = FontSpec{12, true},
                     .back = kWhite,
                     .autoSize = true}),
      title(*this, {.caption = "push \"S\"key!!",
                    .rect = {5520, 3360, 4155, 720},
                    .font = FontSpec{36},
                    .back = kWhite,
                    .autoSize = true}),
      lv(*this, {.caption = "00",
                 .rect = {8280, 360, 975, 735},
                 .font = FontSpec{36, true, true},
                 .fore = rgb(0, 0, 255),
                 .visible = false,
                 .align = Qt::AlignHCenter}),
      // Each turn lays its arrows out in a grid of its own (layOutTurn); an answer
      // longer than the grid wraps and shrinks so that every arrow stays in sight.
      nyuryoku(*this, {.caption = "",
                       .rect = {120, 4200, 9855, 615},
                       .font = FontSpec{26.25, true},
                       .back = rgb(192, 192, 192),
                       .border = true,
                       .visible = false,
                       .showWhole = true}),
      yajirusi(*this, {.caption = "\u2191\u2193\u2192\u2190",
                       .rect = {120, 2040, 9735, 615},
                       .font = FontSpec{24},
                       .back = kWhite,
                       .border = true,
                       .visible = false,
                       .showWhole = true})
{
    setFocusOrder({&Text1});
    // Levels of two digits and more are narrowed, at full height on the baseline of
    // "Lv.", clear of its ink where the two boxes overlap.
    const QFontMetricsF lvText(lvlabel.widget()->font());
    const int lvTextEnds =
        toPixels(lvlabel.rect()).left() + int(std::ceil(lvText.boundingRect(lvlabel.caption()).right()));
    lv.setNarrowFit(
        NarrowFit{.left = std::max(0, lvTextEnds - toPixels(lv.rect()).left()) + kLevelGap, .right = kLevelGap});
    Timer3.onTick = [this] { Timer3_Tick(); };
    Timer1.onTick = [this] { Timer1_Tick(); };
    Timer2.onTick = [this] { Timer2_Tick(); };
    // The box has no caption of its own: it is named by the title beside it.
    setAccessibleDescription(statusKeyHint());
    Text1.widget()->setAccessibleName(Label1.caption());
    Text1.widget()->setAccessibleDescription(
        QStringLiteral("レベルを入れて S で始める。矢印キーで答えて、スペースで確定"));
}

Phase ArrowWindow::phase() const
{
    if (startAllowed_)
        return Phase::Title;
    if (inputOpen_)
        return Phase::Answering;
    if (Timer1.enabled())
        return Phase::Showing;
    if (Timer2.enabled())
        return Phase::HideDelay;
    return Phase::Judging;
}

QString ArrowWindow::statusPhrase() const
{
    if (startAllowed_)
        return titleStatusPhrase(lenientNumber(Text1.text()));
    return turnStatusPhrase(lv.number(), turnLength(lv.number()), yajirusi.caption().size(), nyuryoku.caption().size(),
                            inputOpen_);
}

void ArrowWindow::Form_Load()
{
    startAllowed_ = true;
    setBackColor(kWhite);
    yajirusi.setCaption({});
    hideTicks_ = 0;
}

void ArrowWindow::Timer3_Tick()
{
    colourStep_ = std::int16_t(nextColourStep(colourStep_));
    title.setForeColor(titleColour(colourStep_));
}

void ArrowWindow::Form_KeyDown(int keyCode, Qt::KeyboardModifiers)
{
    switch (keyCode) {
    case kKeyS:
        if (startAllowed_)
            start();
        break;
    case kKeySpace: judge(); break;
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown: typeArrow(keyCode); break;
    default: break;
    }
}

void ArrowWindow::start()
{
    // The game starts once; the title screen never comes back.
    startAllowed_ = false;
    lv.setVisible(true);
    yajirusi.setVisible(true);
    nyuryoku.setVisible(true);
    Timer3.setEnabled(false);
    title.setVisible(false);
    Label1.setVisible(false);
    Text1.setVisible(false);
    lvlabel.setVisible(true);
    // Read now, in the key-down, before the S itself reaches the box.
    lv.setNumber(lenientNumber(Text1.text()));
    layOutTurn();
    Timer1.setEnabled(true);
    speech_.say(spokenLevel(lv.caption()));
    setBackColor(kGrey);
    lv.setBackColor(kGrey);
    lvlabel.setBackColor(kGrey);
}

void ArrowWindow::layOutTurn()
{
    // The turn's length is known as it begins: its arrows keep their places and sizes
    // from the first to the end of the recall, and the n-th answer arrow stands under
    // the n-th shown one. The grid is made for the narrower row, in the bolder face.
    const QRect shown = yajirusi.widget()->contentsRect();
    const QRect typed = nyuryoku.widget()->contentsRect();
    const QSizeF box(std::min(shown.width(), typed.width()), std::min(shown.height(), typed.height()));
    const CellGrid grid = cellGrid(turnLength(lv.number()), box, FontSpec{24, true},
                                   arrowText(1) + arrowText(2) + arrowText(3) + arrowText(4));
    yajirusi.setCellGrid(grid);
    nyuryoku.setCellGrid(grid);
}

void ArrowWindow::Timer1_Tick()
{
    services().randomize();
    const QString arrow = arrowText(arrowNumber(services().rnd()));
    yajirusi.setCaption(yajirusi.caption() + arrow);
    speech_.say(spokenArrow(arrow));
    if (sequenceComplete(yajirusi.caption().size(), lv.number())) {
        Timer2.setEnabled(true);
        Timer1.setEnabled(false);
    }
}

void ArrowWindow::Timer2_Tick()
{
    ++hideTicks_;
    if (hideTicks_ != kHideTicks)
        return;
    // The arrows stay in the caption, drawn in the colour of the ground.
    yajirusi.setBackColor(yajirusi.foreColor());
    nyuryoku.setBackColor(kWhite);
    inputOpen_ = true;
    Timer2.setEnabled(false);
    speech_.say(spokenAnswerOpen(yajirusi.caption().size()));
}

void ArrowWindow::typeArrow(int keyCode)
{
    if (!inputOpen_)
        return;
    const QString arrow = arrowOfKey(keyCode);
    nyuryoku.setCaption(nyuryoku.caption() + arrow);
    // Said as the key is echoed: the next key cuts it short.
    speech_.say(spokenTyped(arrow, nyuryoku.caption().size()), Urgency::Urgent);
}

void ArrowWindow::judge()
{
    if (!inputOpen_)
        return;
    // Closed before the box goes up, so that nothing can add to or judge this answer again.
    inputOpen_ = false;
    const bool right = textCompare(yajirusi.caption(), nyuryoku.caption()) == 0;
    services().messageBox(this, right ? QStringLiteral("Next!") : QStringLiteral("Miss!"));
    nyuryoku.setCaption({});
    yajirusi.setCaption({});
    if (right)
        lv.setNumber(lv.number() + 1);
    layOutTurn();
    nyuryoku.setBackColor(rgb(0, 0, 0));
    yajirusi.setBackColor(kWhite);
    // Nothing runs while the box is up; the next turn's first arrow comes a second after it.
    Timer1.setEnabled(true);
    hideTicks_ = 0;
    speech_.say(spokenLevel(lv.caption()));
}

}  // namespace arrows
