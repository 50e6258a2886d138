// SPDX-License-Identifier: MIT
#include "typingwindow.h"

#include "romaji.h"
#include "typingrules.h"

#include <QAccessible>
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
// A row is said to be near the end line once it has come this far along it.
constexpr double kNearEndShare = 0.75;
// Speech topics, each said as it is newest when the voice is free: a word to
// type (the row nearest the end line, or the word that came in a match), the misses.
constexpr int kWordTopic = 0;
constexpr int kMissTopic = 1;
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
    setAccessibleDescription(statusKeyHint());
    Text1.widget()->setAccessibleDescription(
        QStringLiteral("流れてくる言葉を日本語で入れると得点。行が右の端に着くと星が一つ減る"));
}

Phase TypingWindow::phase() const
{
    if (gameOver_)
        return Phase::GameOver;
    return Timer1.enabled() ? Phase::Playing : Phase::Waiting;
}

void TypingWindow::renameQuietLabels() const
{
    // The score and the rows change with every match, many times a second at the top
    // speed, where no reader speaks a label's change: they change without a word to the
    // reader, and a reader that keeps copies of the names learns them anew here.
    if (!QAccessible::isActive())
        return;
    for (const Label* label : {&Label3, &Label1[0], &Label1[1], &Label1[2], &Label1[3]}) {
        QAccessibleEvent renamed(label->widget(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

QString TypingWindow::statusPhrase() const
{
    renameQuietLabels();
    QStringList nearestFirst;
    if (Timer1.enabled()) {
        std::array<int, 4> rows{0, 1, 2, 3};
        // The row whose right end has come farthest is the next to reach the end line.
        std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) {
            return Label1[a].left() + Label1[a].width() > Label1[b].left() + Label1[b].width();
        });
        for (int i : rows)
            nearestFirst << Label1[i].caption();
    }
    return typing::statusPhrase(Timer1.enabled(), nearestFirst, std::max<int>(lifeCount_, 0), Label3.caption());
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
        speech_.say(spokenStart(words));
        Text1.setTextUnheard("");
    }

    // Every row is compared with the box as it is: one text can match several rows.
    const QString typed = Text1.text();
    QStringList newWords;
    for (int i = 0; i < 4; ++i) {
        Label& row = Label1[i];
        if (textCompare(Text1.text(), row.caption()) != 0)
            continue;
        const int speed = rowSpeed_[i];
        // The score is read with the status key, and the new word is said: neither
        // label's change goes to the reader (see renameQuietLabels).
        withoutAccessibleEvents(Label3.widget(),
                                [this, speed] { Label3.setNumber(Label3.number() + pointsForSpeed(speed)); });
        services().beep();
        row.setBackColor(matchTint(kRowBack.red(), kRowBack.green(), kRowBack.blue(), speed));
        withoutAccessibleEvents(row.widget(), [this, &row, i] {
            row.setCaption("");
            row.setLeft(0);
            services().randomize();
            wordDraw(i, services().rnd());
        });
        rowMatched_[i] = true;
        rowNearEnd_[i] = false;
        rowSpeed_[i] = std::int16_t(nextSpeed(speed));
        newWords << row.caption();
    }
    if (!newWords.isEmpty())
        speech_.say(kWordTopic, [said = spokenMatch(newWords)] { return said; });

    // The first write empties the box and runs this handler again, nested; the
    // writes after it find the box empty already and change nothing. Nobody needs
    // to hear the box emptied: the match is said.
    for (int i = 0; i < 4; ++i) {
        if (rowMatched_[i]) {
            Text1.setTextUnheard("");
            rowMatched_[i] = false;
        }
    }
    hintIfInputMethodOff();
    if (!tipWasShown && !Text1.tip().isEmpty())
        speech_.say(spokenInputMethodOffHint(services().inputMethodSwitchKey()));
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

int TypingWindow::rowNearestTheEnd() const
{
    int nearest = 0;
    double soonest = 0;
    for (int i = 0; i < 4; ++i) {
        const Label& row = Label1[i];
        const double ticks = double(Picture1.width() - row.left() - row.width()) / std::max<int>(rowSpeed_[i], 1);
        if (i == 0 || ticks < soonest) {
            nearest = i;
            soonest = ticks;
        }
    }
    return nearest;
}

void TypingWindow::Timer1_Tick()
{
    int nearEnd = -1;
    bool missSaid = false;
    for (int i = 0; i < 4; ++i) {
        Label& row = Label1[i];
        row.setLeft(row.left() + rowSpeed_[i]);
        if (row.left() + row.width() < Picture1.width()) {
            // Said once a pass, and only for the row that reaches the end first, so that
            // the player knows which word to type first: a row near the end behind
            // another is said when it comes first.
            if (!rowNearEnd_[i] && row.left() + row.width() >= kNearEndShare * Picture1.width() &&
                rowNearestTheEnd() == i) {
                rowNearEnd_[i] = true;
                nearEnd = i;
            }
            continue;
        }

        // A composition still open is committed as this write ends it, nested and
        // before the box empties: it is judged like any commit, then goes with the box.
        Text1.setTextUnheard("");
        if (!missSaid) {
            // The misses of this tick, said as one before the pause: the rows after
            // this one that reach the end line in the same tick miss with it.
            // What waits about those rows is said no more.
            int missing = 1;
            rowNearEnd_[i] = false;
            for (int j = i + 1; j < 4; ++j) {
                if (Label1[j].left() + rowSpeed_[j] + Label1[j].width() >= Picture1.width()) {
                    ++missing;
                    rowNearEnd_[j] = false;
                }
            }
            const int livesLeft = std::max(lifeCount_ - missing, 0);
            if (livesLeft == 0)
                speech_.drop();  // nothing of the game is said after its end
            speech_.say(
                kMissTopic, [livesLeft] { return spokenMisses(livesLeft); }, Urgency::Urgent);
            // The program holds still for the pause: the reader says meanwhile what waits.
            speech_.flush();
            missSaid = true;
        }
        time().sleep(kMissPause);
        row.setLeft(0);
        row.setBackColor(kRowBack);
        rowSpeed_[i] = kLowestSpeed;
        rowNearEnd_[i] = false;
        --lifeCount_;
        hp.setCaption(stars(lifeCount_));
        if (lifeCount_ <= 0) {
            // A message box runs an event loop that still delivers ticks: stop them first.
            gameOver_ = true;
            Timer1.setEnabled(false);
            renameQuietLabels();
            services().messageBox(this, kGameOver, kGameOverMeaning);
            services().messageBox(this, Label3.caption() + kScoreSuffix);
            services().end();
            return;
        }
    }
    // The row that comes next, once the voice is free, if it is still on its way
    // with that word then.
    if (nearEnd >= 0) {
        speech_.say(kWordTopic, [this, i = nearEnd, word = Label1[std::size_t(nearEnd)].caption()] {
            return rowNearEnd_[std::size_t(i)] && Label1[std::size_t(i)].caption() == word ? spokenNearEnd(word)
                                                                                           : QString();
        });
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
