// SPDX-License-Identifier: MIT
#include "swatterwindow.h"

#include <QKeyEvent>
#include <algorithm>
#include <iterator>

namespace swatter {

using namespace formkit;

namespace {
// Each target is a kanji on a tile of the face colour (its table gives no back colour),
// standing out from the grey playfield it jumps about in.
constexpr FontSpec kTargetFont{27.75, true};
constexpr FontSpec kNumberFont{15.75};
// Our gothic's digits are wider than the time box was drawn for: two of them at
// 48 pt would overrun its 960 twips. Narrowed, "00" to "30" show whole.
constexpr FontSpec kTimeFont{.points = 48, .stretch = 78};
const QColor kWhite = rgb(255, 255, 255);
// The seconds left that are said aloud; the end says the last.
constexpr int kSpokenSeconds[] = {20, 10, 5};
// Speech topics beside the three targets': the time left, its newest said.
constexpr int kTimeTopic = 3;
}  // namespace

SwatterWindow::SwatterWindow(Runtime runtime)
    : Form(runtime, {.caption = "dud",
                     .clientWidth = 6690,
                     .clientHeight = 5610,
                     .font = FontSpec{12},
                     .maximizeBox = false,
                     .cursor = Qt::CrossCursor}),
      Command1(*this, {.caption = "スタート", .rect = {4320, 1080, 1455, 375}, .font = FontSpec{12, true}}),
      Picture1(*this, {.rect = {240, 1680, 5775, 3855}, .back = rgb(192, 192, 192)}),
      Label1(Picture1, {.caption = "蝿",
                        .rect = {0, 0, 585, 555},
                        .font = kTargetFont,
                        .back = faceColour(),
                        .fore = rgb(0, 0, 128),
                        .autoSize = true,
                        .visible = false,
                        .enabled = false,
                        .cursor = Qt::SizeAllCursor}),
      Label2(Picture1, {.caption = "蚊",
                        .rect = {1680, 120, 585, 555},
                        .font = kTargetFont,
                        .back = faceColour(),
                        .fore = rgb(128, 0, 0),
                        .autoSize = true,
                        .visible = false,
                        .enabled = false,
                        .cursor = Qt::SizeAllCursor}),
      Label3(Picture1, {.caption = "蜂",
                        .rect = {3360, 240, 585, 555},
                        .font = kTargetFont,
                        .back = faceColour(),
                        .fore = rgb(128, 128, 0),
                        .autoSize = true,
                        .visible = false,
                        .enabled = false,
                        .cursor = Qt::SizeAllCursor}),
      Label5(*this, {.caption = "点", .rect = {120, 120, 285, 315}, .font = FontSpec{14.25}, .autoSize = true}),
      Label4(*this, {.caption = "0",
                     .rect = {480, 120, 1245, 315},
                     .font = kNumberFont,
                     .back = kWhite,
                     .align = Qt::AlignRight}),
      Label7(
          *this,
          {.caption = "Ｔｉｍｅ", .rect = {2640, 360, 645, 240}, .font = FontSpec{12, true, true}, .autoSize = true}),
      Label6(*this, {.caption = "00", .rect = {2520, 600, 960, 960}, .font = kTimeFont, .back = kWhite}),
      Label8(*this, {.caption = "ハイスコア", .rect = {4320, 120, 855, 195}, .font = FontSpec{9.75}, .autoSize = true}),
      Label9(*this, {.caption = "0",
                     .rect = {5160, 120, 1245, 315},
                     .font = kNumberFont,
                     .back = kWhite,
                     .align = Qt::AlignRight}),
      Timer1(*this, {.interval = kFlyJumpInterval}),
      Timer2(*this, {.interval = kMosquitoJumpInterval}),
      Timer3(*this, {.interval = kBeeJumpInterval}),
      Timer4(*this, {.interval = kCountdownTick})
{
    setFocusOrder({&Picture1, &Command1});
    Command1.onClick = [this] { Command1_Click(); };
    Label1.onClick = [this] { hit(Label1, Target::Fly); };
    Label2.onClick = [this] { hit(Label2, Target::Mosquito); };
    Label3.onClick = [this] { hit(Label3, Target::Bee); };
    Timer1.onTick = [this] {
        keyJumped(Target::Fly);
        jump(Label1);
    };
    Timer2.onTick = [this] {
        keyJumped(Target::Mosquito);
        jump(Label2);
    };
    Timer3.onTick = [this] {
        keyJumped(Target::Bee);
        jump(Label3);
    };
    Timer4.onTick = [this] { Timer4_Tick(); };
    setAccessibleDescription(statusKeyHint());
    Picture1.widget()->setAccessibleName(QStringLiteral("虫の場"));
    Picture1.widget()->setAccessibleDescription(QStringLiteral("1 で蝿、2 で蚊、3 で蜂をたたく") + keyMissRule());
}

// Derived from the timer instead of stored, so the phase cannot disagree with the countdown.
Phase SwatterWindow::phase() const { return Timer4.enabled() ? Phase::Playing : Phase::Waiting; }

QString SwatterWindow::statusPhrase() const
{
    return swatter::statusPhrase(phase() == Phase::Playing, Label6.caption(), Label4.caption(), Label9.caption());
}

void SwatterWindow::jump(Label& target)
{
    services().randomize();
    const bool appears = !target.visible();
    target.setEnabled(true);
    target.setVisible(true);
    if (appears) {
        // A target swatted before its name comes to be said is not said at all.
        const Target which = Target(&target == &Label1 ? 0 : &target == &Label2 ? 1 : 2);
        speech_.say(int(which), [&target, which] { return target.visible() ? spokenTarget(which) : QString(); });
    }
    const float r1 = services().rnd();
    const float r2 = services().rnd();
    const Place place = jumpPlace(r1, r2);
    target.setLeft(place.left);
    target.setTop(place.top);
}

void SwatterWindow::keyJumped(Target which)
{
    std::int16_t& dead = deadJumps_[std::size_t(which)];
    if (dead > 0)
        --dead;
}

void SwatterWindow::hit(Label& target, Target which)
{
    services().beep();
    target.setVisible(false);
    target.setEnabled(false);
    Label4.setNumber(Label4.number() + hitPoints(which));
    // Nothing is said: the bell tells the hit, and the voice stays free for the
    // targets as they show up, which come faster than a word and points could be said.
}

void SwatterWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys the focused control passes on arrive here; only a shown target is swatted.
    Label* const targets[] = {&Label1, &Label2, &Label3};
    const int index = event->key() - Qt::Key_1;
    if (index >= 0 && index < 3 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        Label& target = *targets[index];
        std::int16_t& dead = deadJumps_[std::size_t(index)];
        if (!Timer4.enabled())
            return;
        if (!target.visible())
            dead = kDeadJumps;
        else if (dead == 0 && target.enabled())
            hit(target, Target(index));
        return;
    }
    Form::keyPressEvent(event);
}

void SwatterWindow::Command1_Click()
{
    if (Timer4.enabled())
        return;
    deadJumps_.fill(0);
    Label6.setNumber(kGameSeconds);
    Timer4.setEnabled(true);
    Label4.setNumber(0);
    Timer1.setEnabled(true);
    Timer2.setEnabled(true);
    Timer3.setEnabled(true);
    speech_.say(spokenStart());
}

void SwatterWindow::Timer4_Tick()
{
    Label6.setNumber(Label6.number() - 1);
    if (Label6.number() != 0) {
        if (std::find(std::begin(kSpokenSeconds), std::end(kSpokenSeconds), Label6.number()) !=
            std::end(kSpokenSeconds))
            speech_.say(kTimeTopic, [this] { return spokenTimeLeft(Label6.number()); });
        return;
    }
    Label9.setCaption(bestAfterGame(Label9.caption(), Label4.caption()));
    Timer4.setEnabled(false);
    Timer3.setEnabled(false);
    Timer2.setEnabled(false);
    Timer1.setEnabled(false);
    for (Label* target : {&Label1, &Label2, &Label3}) {
        target->setVisible(false);
        target->setEnabled(false);
    }
    // Nothing of the game that is over is said after its end.
    speech_.drop();
    speech_.say(spokenGameOver(Label4.caption(), Label9.caption()));
}

}  // namespace swatter
