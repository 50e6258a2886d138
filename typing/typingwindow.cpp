// SPDX-License-Identifier: MIT
#include "typingwindow.h"

#include "romaji.h"
#include "typingrules.h"

#include <algorithm>

namespace typing {

using namespace formkit;

namespace {
const QString kHyphens = QStringLiteral("-------");
const QString kGameOver = QString::fromUtf16(u"げ\uFF5Eむ\u3000\u3000糸冬り\uFF5E");
const QString kScoreSuffix = QString::fromUtf16(u"点とった\uFF5E\u3000");
// Our gothic's bold "Hp" is wider than its box was drawn for, and the stars to its
// right would cover the p: narrowed, it ends where the stars begin.
constexpr FontSpec kHpTitleFont{.points = 20.25, .bold = true, .stretch = 85};
// A row's colour at rest; a matched row is tinted from it by its speed.
const QColor kRowBack = rgb(255, 255, 255);

LabelSpec rowSpec(int top)
{
    return {.caption = "Label1",
            .rect = {0, top, 1185, 465},
            .font = FontSpec{20.25},
            .back = kRowBack,
            .border = true,
            .autoSize = true};
}

QString stars(int lives) { return QString(std::max(lives, 0), QChar(0x2605)); }
// What the first closing message stands for, said after it: its kana and kanji
// are drawn to look like ゲーム終了.
const QString kGameOverMeaning = QStringLiteral("ゲーム終了");
// A row is said to be near the end line once it has come this far along it.
constexpr double kNearEndShare = 0.75;
}  // namespace

TypingWindow::TypingWindow(Runtime runtime)
    : Form(runtime, {.caption = "roded",
                     .clientWidth = 10245,
                     .clientHeight = 4785,
                     .back = rgb(128, 128, 128),
                     .maximizeBox = false}),
      Picture1(*this, {.rect = {0, -120, 10215, 3615}, .back = rgb(192, 192, 192)}),
      Label1{
          {{Picture1, rowSpec(360)}, {Picture1, rowSpec(1080)}, {Picture1, rowSpec(1800)}, {Picture1, rowSpec(2520)}}},
      Label4(*this, {.caption = "Hp",
                     .rect = {120, 3600, 495, 405},
                     .font = kHpTitleFont,
                     .back = rgb(128, 128, 128),
                     .autoSize = true,
                     .visible = false}),
      hp(*this, {.caption = QString::fromUtf16(u"↓\u201Dスタート\u201Dっていれてね"),
                 .rect = {600, 3600, 4125, 360},
                 .font = FontSpec{18, true},
                 .back = rgb(128, 128, 128),
                 .fore = rgb(255, 255, 0),
                 .autoSize = true}),
      Label2(*this, {.caption = "すこあ",
                     .rect = {9120, 3600, 660, 225},
                     .font = FontSpec{11.25, true},
                     .back = rgb(128, 128, 128),
                     .fore = rgb(0, 0, 255),
                     .autoSize = true}),
      Label3(*this, {.caption = "0",
                     .rect = {8520, 3840, 1455, 375},
                     .font = FontSpec{18},
                     .back = rgb(255, 255, 255),
                     .align = Qt::AlignRight}),
      Text1(*this, {.text = "Text1", .rect = {600, 4080, 6135, 480}, .font = FontSpec{21.75}, .maxLength = kBoxLength}),
      Timer1(*this, {.interval = kRowTick})
{
    setFocusOrder({&Text1, &Picture1});
    Text1.onChange = [this] { Text1_Change(); };
    Timer1.onTick = [this] { Timer1_Tick(); };
    // The box is named by the instruction above it (without the arrow that points at it).
    Text1.widget()->setAccessibleName(hp.caption().mid(1));
    Picture1.widget()->setAccessibleName(QStringLiteral("言葉の流れる場"));
    Text1.widget()->setAccessibleDescription(
        QStringLiteral("流れてくる言葉を日本語で入れると得点。行が右の端に着くと星が一つ減る"));
}

Phase TypingWindow::phase() const
{
    if (gameOver_)
        return Phase::GameOver;
    return Timer1.enabled() ? Phase::Playing : Phase::Waiting;
}

void TypingWindow::Form_Load()
{
    // The playfield reaches as far as the window is wide: that width is the end line.
    Picture1.setTop(0);
    Picture1.setLeft(0);
    Picture1.setWidth(outerWidth());
    Text1.setText("");
    lifeCount_ = kLives;
    for (int i = 0; i < 4; ++i) {
        Label1[i].setAutoSize(false);
        Label1[i].setLeft(0);
        Label1[i].setCaption(kHyphens);
        rowSpeed_[i] = kLowestSpeed;
        Label1[i].setBackColor(kRowBack);
    }
}

void TypingWindow::frameShown()
{
    // The load step ran before the window had a frame: the end line moves out to the
    // outer width now, while the rows still wait for the start word.
    Picture1.setWidth(outerWidth());
}

void TypingWindow::Text1_Change()
{
    const bool tipWasShown = !Text1.tip().isEmpty();
    Text1.hideTip();

    // A commit that lands while the closing messages are up (an input method
    // flushing its composition) must neither score nor start a new game.
    if (gameOver_)
        return;

    if (textCompare(Text1.text(), kStartWord) == 0 && !Timer1.enabled()) {
        hp.setCaption(stars(lifeCount_));
        Timer1.setEnabled(true);
        Label4.setVisible(true);
        WORDshow();
        QStringList words;
        for (const Label& row : Label1)
            words << row.caption();
        services().announce(this, QStringLiteral("スタート。%1").arg(words.join(QStringLiteral("、"))));
        Text1.setText("");
    }

    // Every row is compared with the box as it is: one text can match several rows.
    const QString typed = Text1.text();
    int points = 0;
    QStringList newWords;
    for (int i = 0; i < 4; ++i) {
        Label& row = Label1[i];
        if (textCompare(Text1.text(), row.caption()) != 0)
            continue;
        const int speed = rowSpeed_[i];
        points += pointsForSpeed(speed);
        Label3.setNumber(Label3.number() + pointsForSpeed(speed));
        services().beep();
        row.setBackColor(matchTint(kRowBack.red(), kRowBack.green(), kRowBack.blue(), speed));
        row.setCaption("");
        row.setLeft(0);
        services().randomize();
        wordDraw(i, services().rnd());
        rowMatched_[i] = true;
        rowNearEnd_[i] = false;
        rowSpeed_[i] = std::int16_t(nextSpeed(speed));
        newWords << row.caption();
    }
    if (!newWords.isEmpty())
        services().announce(this, QStringLiteral("%1 %2点、得点 %3。次は %4")
                                      .arg(typed)
                                      .arg(points)
                                      .arg(Label3.caption(), newWords.join(QStringLiteral("、"))));

    // The first write empties the box and runs this handler again, nested; the
    // writes after it find the box empty already and change nothing.
    for (int i = 0; i < 4; ++i) {
        if (rowMatched_[i]) {
            Text1.setText("");
            rowMatched_[i] = false;
        }
    }
    hintIfInputMethodOff();
    if (!tipWasShown && !Text1.tip().isEmpty())
        services().announce(this, Text1.tip());
}

void TypingWindow::hintIfInputMethodOff()
{
    // Romaji of the start word (before the start) or of a shown word: the player is
    // typing with the input method off. Japanese never reads as romaji.
    const QString kana = hiraganaFromRomaji(Text1.text());
    if (kana.isEmpty())
        return;
    bool meant = !Timer1.enabled() && readingsOf(kStartWord).contains(kana);
    for (const Label& row : Label1)
        meant = meant || readingsOf(row.caption()).contains(kana);
    if (meant)
        Text1.showTip(inputMethodOffHint(services().inputMethodSwitchKey()));
}

void TypingWindow::Timer1_Tick()
{
    for (int i = 0; i < 4; ++i) {
        Label& row = Label1[i];
        row.setLeft(row.left() + rowSpeed_[i]);
        if (row.left() + row.width() < Picture1.width()) {
            // Said once a pass, so that the player knows which word to type first.
            if (!rowNearEnd_[i] && row.left() + row.width() >= kNearEndShare * Picture1.width()) {
                rowNearEnd_[i] = true;
                services().announce(this, QStringLiteral("%1 がもうすぐ端").arg(row.caption()));
            }
            continue;
        }

        // A composition still open is committed as this write ends it, nested and
        // before the box empties: it is judged like any commit, then goes with the box.
        Text1.setText("");
        time().sleep(kMissPause);
        row.setLeft(0);
        row.setBackColor(kRowBack);
        rowSpeed_[i] = kLowestSpeed;
        rowNearEnd_[i] = false;
        --lifeCount_;
        hp.setCaption(stars(lifeCount_));
        services().announceUrgently(
            this, QStringLiteral("ミス、%1、残り %2").arg(row.caption()).arg(std::max<int>(lifeCount_, 0)));
        if (lifeCount_ <= 0) {
            // A message box runs an event loop that still delivers ticks: stop them first.
            gameOver_ = true;
            Timer1.setEnabled(false);
            services().messageBox(this, kGameOver, kGameOverMeaning);
            services().messageBox(this, Label3.caption() + kScoreSuffix);
            services().end();
            return;
        }
    }
}

void TypingWindow::WORDshow()
{
    services().randomize();
    for (int i = 0; i < 4; ++i)
        wordDraw(i, services().rnd());
}

void TypingWindow::wordDraw(int i, float r)
{
    wordIndex_[i] = std::int16_t(wordIndexFor(r));
    Label1[i].setCaption(tableWord(wordIndex_[i]));
    Label1[i].setAutoSize(true);
}

}  // namespace typing
