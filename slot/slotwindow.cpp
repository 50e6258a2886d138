// SPDX-License-Identifier: MIT
#include "slotwindow.h"

#include "slotrules.h"

namespace slot {

using namespace formkit;

namespace {
// Our gothic's digits are wider than the reels were drawn for: the face is narrowed
// until every digit, centred, keeps kReelClear pixels from each border (one more
// for the soft edge of the glyphs).
constexpr int kReelClear = 2;
constexpr Rect kReel1{840, 240, 720, 1455};
// What the search finds for the face the game ships with (IPAPGothic, Debian's
// fonts-ipafont-gothic): with that face it is taken as soon as the digits fit in
// it, so that the window loads the one face it draws and none it only tries.
// The slot tests check that the search still finds it.
constexpr int kShippedFaceReelStretch = 71;
const QString kShippedFace = QStringLiteral("IPAPGothic");
constexpr FontSpec kNumberFont{15.75};
}  // namespace

FontSpec reelFont(bool searched)
{
    const auto find = [searched] {
        const FontSpec face{.points = 72};
        const int inner = toPixels(kReel1).width() - 2;  // inside the single-line border
        const bool shipped = QFont::substitute(kGothicFace).compare(kShippedFace, Qt::CaseInsensitive) == 0;
        const std::optional<int> known =
            !searched && shipped ? std::optional<int>(kShippedFaceReelStretch) : std::nullopt;
        return FontSpec{.points = 72,
                        .stretch = stretchToFit(face, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, inner,
                                                kReelClear + 1, known)};
    };
    if (searched)
        return find();
    // Found once for the three reels.
    static const FontSpec font = find();
    return font;
}

SlotWindow::SlotWindow(Runtime runtime)
    : Form(runtime, {.caption = "スロット", .clientWidth = 4680, .clientHeight = 4755, .maximizeBox = false}),
      mnu(*this, "役(click)"),
      Label1(*this, {.caption = "0",
                     .rect = kReel1,
                     .font = reelFont(),
                     .back = rgb(255, 255, 255),
                     .border = true,
                     .align = Qt::AlignHCenter}),
      Label2(*this, {.caption = "0",
                     .rect = {1920, 240, 720, 1455},
                     .font = reelFont(),
                     .back = rgb(255, 255, 255),
                     .border = true,
                     .align = Qt::AlignHCenter}),
      Label3(*this, {.caption = "0",
                     .rect = {3000, 240, 720, 1455},
                     .font = reelFont(),
                     .back = rgb(255, 255, 255),
                     .border = true,
                     .align = Qt::AlignHCenter}),
      Command1(*this, {.caption = "停", .rect = {840, 1920, 615, 495}, .visible = false}),
      Command2(*this, {.caption = "停", .rect = {1973, 1920, 615, 495}, .visible = false}),
      Command3(*this, {.caption = "停", .rect = {3053, 1920, 615, 495}, .visible = false}),
      Command4(*this, {.caption = "スタート", .rect = {1200, 2520, 2175, 495}}),
      Frame1(*this, {.caption = "掛け金", .rect = {240, 3360, 1815, 1095}, .font = FontSpec{12, true}}),
      Option1(Frame1, {.caption = "1", .rect = {120, 360, 375, 255}}),
      Option2(Frame1, {.caption = "2", .rect = {600, 360, 375, 255}}),
      Option3(Frame1, {.caption = "3", .rect = {1080, 360, 375, 255}}),
      Option4(Frame1, {.caption = "4", .rect = {360, 720, 375, 255}}),
      Option5(Frame1, {.caption = "5", .rect = {960, 720, 375, 255}, .value = true}),
      Label7(*this, {.caption = "支払い", .rect = {2483, 3990, 615, 255}}),
      Label5(*this, {.caption = "0", .rect = {3360, 3960, 165, 315}, .font = kNumberFont, .autoSize = true}),
      Label6(*this, {.caption = "所持金", .rect = {2520, 4387, 540, 180}, .autoSize = true}),
      Label4(*this, {.caption = QString::number(kStartingMoney),
                     .rect = {3240, 4320, 495, 315},
                     .font = kNumberFont,
                     .autoSize = true}),
      Timer1(*this, {.interval = kReelTick}),
      Timer2(*this, {.interval = kReelTick}),
      Timer3(*this, {.interval = kReelTick}),
      Form2([this] {
          return new PaytableWindow(Runtime{time(), services()}, this);
      })
{
    setFocusOrder({&Command1, &Command2, &Command3, &Command4, &Option4, &Option5, &Option1, &Option2, &Option3});
    Command1.onClick = [this] { Command1_Click(); };
    Command2.onClick = [this] { Command2_Click(); };
    Command3.onClick = [this] { Command3_Click(); };
    Command4.onClick = [this] { Command4_Click(); };
    mnu.onClick = [this] { mnu_Click(); };
    Timer1.onTick = [this] { reelTick(Label1); };
    Timer2.onTick = [this] { reelTick(Label2); };
    Timer3.onTick = [this] { reelTick(Label3); };
    // The three stop buttons share one caption; a screen reader tells them apart by these.
    Command1.widget()->setAccessibleDescription(QStringLiteral("左のリールを止める"));
    Command2.widget()->setAccessibleDescription(QStringLiteral("真ん中のリールを止める"));
    Command3.widget()->setAccessibleDescription(QStringLiteral("右のリールを止める"));
    setAccessibleDescription(statusKeyHint());
}

// Worked out from the timers, with no stored state to keep in step. The order of the tests relies
// on stops going left to right: while Timer1 runs, the other two run as well.
Phase SlotWindow::phase() const
{
    if (Timer1.enabled())
        return Phase::Spinning3;
    if (Timer2.enabled())
        return Phase::Spinning2;
    if (Timer3.enabled())
        return Phase::Spinning1;
    return Phase::Ready;
}

// Bet k sits at index k - 1, which selectedBet and Command4_Click both count on.
std::array<OptionButton*, kHighestBet> SlotWindow::bets() { return {&Option1, &Option2, &Option3, &Option4, &Option5}; }

int SlotWindow::selectedBet() const
{
    const OptionButton* const options[] = {&Option1, &Option2, &Option3, &Option4, &Option5};
    for (int k = 1; k <= kHighestBet; ++k)
        if (options[k - 1]->value())
            return k;
    return 0;
}

QString SlotWindow::statusPhrase() const
{
    const int turning = phase() == Phase::Spinning3 ? 3 : phase() == Phase::Spinning2 ? 2
                                                      : phase() == Phase::Spinning1 ? 1
                                                                                     : 0;
    return slot::statusPhrase(Label4.caption(), selectedBet(), Label5.caption(), turning);
}

// Replaces the constructor's 0 captions.
void SlotWindow::Form_Load()
{
    Label1.setNumber(kOpeningReels[0]);
    Label2.setNumber(kOpeningReels[1]);
    Label3.setNumber(kOpeningReels[2]);
}

// The caption is the counter: 9 becomes 10 and then 1. The wrap tests for equality, so a reel set
// above 10 would count on without wrapping.
void SlotWindow::reelTick(Label& reel)
{
    reel.setNumber(reel.number() + 1);
    if (reel.number() == kReelWrapsAt)
        reel.setNumber(kReelWrapsTo);
}

void SlotWindow::Command4_Click()
{
    if (Timer1.enabled() || Timer2.enabled() || Timer3.enabled()) {
        services().announce(this, reelsTurningPhrase());
        return;
    }
    Label4.setNumber(Label4.number() + Label5.number());
    Label5.setNumber(0);
    // The bet is locked in: the other options go until the third stop.
    if (const int bet = selectedBet()) {
        for (OptionButton* other : bets())
            if (other != bets()[std::size_t(bet - 1)])
                other->setVisible(false);
        Label4.setNumber(Label4.number() - bet);
    }
    Command1.setVisible(true);
    Timer1.setEnabled(true);
    Timer2.setEnabled(true);
    Timer3.setEnabled(true);
    speech_.say(spokenMoney(Label4.caption(), selectedBet()));
}

void SlotWindow::Command1_Click()
{
    Timer1.setEnabled(false);
    Command1.setVisible(false);
    Command2.setVisible(true);
    speech_.say(Label1.caption());
}

void SlotWindow::Command2_Click()
{
    Timer2.setEnabled(false);
    Command2.setVisible(false);
    Command3.setVisible(true);
    speech_.say(Label2.caption());
}

void SlotWindow::Command3_Click()
{
    Timer3.setEnabled(false);
    Command3.setVisible(false);

    const int paid = payout(Label1.caption(), Label2.caption(), Label3.caption(), selectedBet());
    if (paid != 0)
        Label5.setNumber(paid);
    for (OptionButton* option : bets())
        option->setVisible(true);

    // The third digit with the other two, and what the spin won.
    speech_.say(spokenResult(Label1.caption(), Label2.caption(), Label3.caption(), paid, selectedBet()));
}

void SlotWindow::mnu_Click() { Form2.show(); }

}  // namespace slot
