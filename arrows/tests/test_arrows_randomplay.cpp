// SPDX-License-Identifier: MIT
// Random play of dido: levels typed and committed into the box, S, the arrow
// keys and the space bar pressed, held and mixed with other keys, answers right
// and wrong, clicks, resizes and time, with the game's invariants checked after
// every action. Now and then the player closes the program and starts it again.
#include "arrowwindow.h"
#include "testing/randomplaytest.h"

#include <QLineEdit>
#include <cmath>
#include <utility>

using namespace formkit;
using namespace formkit::testing;
using arrows::ArrowWindow;
using arrows::Phase;

namespace {

enum Kind { TypeLevel, Answer };

const QString kArrows = QStringLiteral("\u2191\u2193\u2192\u2190");  // up, down, right, left
const Qt::Key kArrowKeys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left};

// The keys dido reads, with and without modifiers, and keys it does not.
const KeyPress kKeys[] = {
    {Qt::Key_S, {}},
    {Qt::Key_S, Qt::ShiftModifier},
    {Qt::Key_Space, {}},
    {Qt::Key_Space, {}},
    {Qt::Key_Up, {}},
    {Qt::Key_Down, {}},
    {Qt::Key_Right, {}},
    {Qt::Key_Left, {}},
    {Qt::Key_Up, Qt::ShiftModifier},
    {Qt::Key_Left, Qt::ControlModifier},
    {Qt::Key_1, {}},
    {Qt::Key_9, {}},
    {Qt::Key_Minus, {}},
    {Qt::Key_Backspace, {}},
    {Qt::Key_Delete, {}},
    {Qt::Key_Return, {}},
    {Qt::Key_Escape, {}},
    {Qt::Key_Tab, {}},
    {Qt::Key_A, {}},
    {Qt::Key_F1, {}},
    {Qt::Key_Home, {}},
    {Qt::Key_A, Qt::ControlModifier},
};
const int kAdvances[] = {1, 7, 50, 300, 999, 1000, 1000, 1000, 2000, 3000, 5000};
const int kLevels[] = {0, 1, 1, 1, 2, 3, 5, -3, -9, 99};

QString levelText(std::mt19937_64& random)
{
    const Pick pick(random);
    switch (pick(12)) {
    case 0: return {};
    case 1: return QStringLiteral(".5");
    case 2: return QStringLiteral("+7");
    case 3: return QStringLiteral("1a");
    case 4: return QStringLiteral("ab");
    case 5: return QStringLiteral("9.");
    case 6: return QStringLiteral("-") + QChar(u'0' + pick(10));
    case 7: return QString(3000, u'7');
    case 8: return QStringLiteral("\t\x1b") + QChar(0) + QStringLiteral("\x7f");
    case 9: return QStringLiteral("上下左右");
    default: return QString::number(pick.from(kLevels));
    }
}

Action generate(std::mt19937_64& random)
{
    const Pick pick(random);
    if (pick(30) == 0)
        return {Draw};
    const int roll = pick(60);
    if (roll < 3)
        return {TypeLevel, 0, 0, 0, levelText(random)};
    if (roll < 5)
        return {Commit, 0, 0, 0, levelText(random)};
    if (roll < 6)
        return {Compose, pick(2), 0, 0, levelText(random)};
    if (roll < 16)
        return pressOne(pick, kKeys);
    if (roll < 18)
        return holdOne(pick, kKeys, 30);
    if (roll < 26)
        return {Answer, pick(4), pick(3)};
    if (roll < 28)
        return {ClickPoint, pick(700) - 20, pick(380) - 20};
    if (roll < 29)
        return clickNearOne(pick, 9, 2);
    if (roll < 30)
        return {Resize, 1 + pick(1200), 1 + pick(800)};
    if (pick(150) == 0)
        return {Restart};
    return {Advance, pick.from(kAdvances)};
}

QString name(const Action& a)
{
    static const char* const answers[] = {"the sequence", "the sequence with one arrow wrong", "half the sequence",
                                          "the sequence and one arrow more"};
    switch (a.kind) {
    case TypeLevel: return QStringLiteral("type \"%1\" key by key").arg(a.text.left(12));
    case Answer: return QStringLiteral("type %1%2").arg(answers[a.a]).arg(a.b ? " and press space" : "");
    }
    return {};
}

struct Game : PlayedGame<ArrowWindow> {
    QString boxBeforeKey;

    Game()
    {
        player.nearControls = {&w.Text1,    &w.lvlabel,  &w.Label1, &w.title, &w.lv,
                               &w.nyuryoku, &w.yajirusi, &w.Text1,  &w.title};
        player.beforeKey = [this] { noteBox(); };
    }

    void press(Qt::Key key)
    {
        noteBox();
        pressKey(w, key);
    }
    // The level box as a key finds it on the title screen: the S reads it.
    void noteBox()
    {
        if (w.phase() == Phase::Title)
            boxBeforeKey = w.Text1.text();
    }
    // What the player remembers of the sequence, typed back with the arrow keys.
    void answer(int how, bool submit)
    {
        QString typed = w.yajirusi.caption();
        if (how == 1 && !typed.isEmpty())
            typed[typed.size() / 2] = kArrows[(kArrows.indexOf(typed[typed.size() / 2]) + 1) % 4];
        else if (how == 2)
            typed.truncate(typed.size() / 2);
        else if (how == 3)
            typed += kArrows[0];
        for (QChar arrow : typed)
            press(kArrowKeys[kArrows.indexOf(arrow)]);
        if (submit)
            press(Qt::Key_Space);
    }

    void act(const Action& a)
    {
        QWidget* focused = player.focused();
        switch (a.kind) {
        case TypeLevel:
            press(Qt::Key_End);
            for (int n = 0; n < 3; ++n)
                press(Qt::Key_Backspace);
            // Key by key, as far as the keyboard has the characters.
            for (QChar c : a.text.left(40))
                if (c.unicode() > 0x20 && c.unicode() < 0x7f) {
                    noteBox();
                    QTest::keyClick(focused, char(c.unicode()));
                }
            break;
        case Answer: answer(a.a, a.b != 0); break;
        }
    }
};

// What time may not change while a judgement's message is up.
struct Snapshot {
    QString sequence, answer, level;
    int hideTicks = 0, colourStep = 0;
    bool inputOpen = false, t1 = false, t2 = false, t3 = false;
    bool operator==(const Snapshot&) const = default;
    static Snapshot of(const ArrowWindow& w)
    {
        return {w.yajirusi.caption(), w.nyuryoku.caption(), w.lv.caption(),     w.hideTicks(),       w.colourStep(),
                w.inputOpen(),          w.Timer1.enabled(),   w.Timer2.enabled(), w.Timer3.enabled()};
    }
};

class Checker {
public:
    explicit Checker(Game& game) : g(game)
    {
        g.rt.services.whileMessageShown = [this](const QString&) {
            ArrowWindow& w = this->g.w;
            if (std::exchange(messageUp, true)) {
                duringMessage = QStringLiteral("a second message while one was up");
                return;
            }
            if (w.Timer1.enabled() || w.Timer2.enabled() || w.Timer3.enabled() || this->g.rt.clock.running() != 0) {
                duringMessage = QStringLiteral("timers %1%2%3 enabled, %4 running during the judgement's message")
                                    .arg(w.Timer1.enabled())
                                    .arg(w.Timer2.enabled())
                                    .arg(w.Timer3.enabled())
                                    .arg(this->g.rt.clock.running());
                messageUp = false;
                return;
            }
            if (w.phase() != Phase::Judging)
                duringMessage = QStringLiteral("phase %1 during the judgement's message").arg(int(w.phase()));
            judgedSequence = w.yajirusi.caption();
            judgedAnswer = w.nyuryoku.caption();
            const Snapshot before = Snapshot::of(w);
            this->g.rt.clock.advance(5000);
            if (!(Snapshot::of(w) == before))
                duringMessage = QStringLiteral("the game went on during the judgement's message");
            messageUp = false;
        };
    }

    std::optional<QString> check(const Action&)
    {
        ArrowWindow& w = g.w;
        if (!duringMessage.isEmpty())
            return duringMessage;
        const std::int64_t now = g.rt.clock.now();
        const QString sequence = w.yajirusi.caption();
        const QString answer = w.nyuryoku.caption();
        for (QChar c : sequence + answer)
            if (!kArrows.contains(c))
                return QStringLiteral("\"%1\" / \"%2\" holds more than arrows").arg(sequence).arg(answer);

        if (!started && w.phase() != Phase::Title) {
            // The start: the level as the box read leniently just before the S.
            started = true;
            turnStart = now;
            level = lenientNumber(g.boxBeforeKey);
            if (w.lv.caption() != numberText(level))
                return QStringLiteral("box \"%1\" started level \"%2\"").arg(g.boxBeforeKey).arg(w.lv.caption());
        }
        const QString box = w.Text1.text();

        if (!started) {
            // The title screen: only the animation runs, one colour step a screen refresh.
            const std::int64_t ticks = now / kDrawPaceMs;
            const int step = ticks == 0 ? 0 : int((ticks - 1) % 50 + 1) * 5;
            if (!w.Timer3.enabled() || w.Timer1.enabled() || w.Timer2.enabled() || w.inputOpen() || w.lv.visible() ||
                !w.Text1.visible() || !sequence.isEmpty() || !answer.isEmpty() || box.size() > 2)
                return QStringLiteral("title screen: timers %1%2%3, answer open %4, level shown %5, box shown %6 "
                                      "with \"%7\", rows \"%8\" \"%9\"")
                    .arg(w.Timer1.enabled())
                    .arg(w.Timer2.enabled())
                    .arg(w.Timer3.enabled())
                    .arg(w.inputOpen())
                    .arg(w.lv.visible())
                    .arg(w.Text1.visible())
                    .arg(box.left(20))
                    .arg(sequence)
                    .arg(answer);
            if (w.colourStep() != step || (step && w.title.foreColor() != QColor(step, step, 255 - step)))
                return QStringLiteral("title colour step %1 at %2 ms").arg(w.colourStep()).arg(now);
            return std::nullopt;
        }
        if (w.Timer3.enabled() || w.title.visible() || w.Text1.visible() || !w.lv.visible() || !w.yajirusi.visible() ||
            !w.nyuryoku.visible())
            return QStringLiteral("play screen: title timer %1, title %2, box %3, level %4, rows %5%6 shown")
                .arg(w.Timer3.enabled())
                .arg(w.title.visible())
                .arg(w.Text1.visible())
                .arg(w.lv.visible())
                .arg(w.yajirusi.visible())
                .arg(w.nyuryoku.visible());

        // The judgement: one message per space bar in the recall phase, the level up by one for Next!.
        const QStringList& messages = g.rt.services.messages;
        const auto judged = messages.size() - seenMessages;
        if (judged > 1)
            return QStringLiteral("%1 judgements in one action").arg(judged);
        if (judged == 1) {
            // Judged as the rows stood when the message came up.
            const QString due = judgedAnswer == judgedSequence ? QStringLiteral("Next!") : QStringLiteral("Miss!");
            if (!lastInputOpen || messages.last() != due || judgedSequence != lastSequence ||
                !judgedAnswer.startsWith(lastAnswer))
                return QStringLiteral("\"%1\" for \"%2\" against \"%3\"")
                    .arg(messages.last())
                    .arg(judgedAnswer)
                    .arg(judgedSequence);
            if (due == QStringLiteral("Next!"))
                level += 1;
            turnStart = now;
            judgedOnce = true;
        } else if (answer != lastAnswer && (!lastInputOpen || !answer.startsWith(lastAnswer))) {
            return QStringLiteral("the answer went from \"%1\" to \"%2\" outside the recall")
                .arg(lastAnswer)
                .arg(answer);
        }
        seenMessages = messages.size();
        if (w.lv.caption() != numberText(level))
            return QStringLiteral("level \"%1\", expected %2").arg(w.lv.caption()).arg(level);

        // The phase follows from the time since the turn began: an arrow a second
        // until the sequence is complete, then three seconds, then the recall.
        const std::int64_t length = std::max<std::int64_t>(1, std::int64_t(std::ceil(level + 4)));
        const std::int64_t since = now - turnStart;
        const bool showing = since < 1000 * length;
        const bool hiding = !showing && since < 1000 * (length + 3);
        const bool recall = !showing && !hiding;
        const Phase due = showing ? Phase::Showing : hiding ? Phase::HideDelay : Phase::Answering;
        if (w.phase() != due || g.rt.clock.running() != (recall ? 0 : 1))
            return QStringLiteral("%1 ms into a turn of %2 arrows: phase %3, %4 timers running")
                .arg(since)
                .arg(length)
                .arg(int(w.phase()))
                .arg(g.rt.clock.running());
        if (sequence.size() != (showing ? since / 1000 : length))
            return QStringLiteral("%1 arrows %2 ms into a turn of %3").arg(sequence.size()).arg(since).arg(length);
        if (!recall && !answer.isEmpty())
            return QStringLiteral("an answer \"%1\" before the recall").arg(answer);
        const QColor hidden = recall ? w.yajirusi.foreColor() : QColor(255, 255, 255);
        const QColor answerBack = recall ? QColor(255, 255, 255) : judgedOnce ? QColor(0, 0, 0) : QColor(192, 192, 192);
        if (w.yajirusi.backColor() != hidden || w.nyuryoku.backColor() != answerBack)
            return QStringLiteral("rows coloured %1 and %2")
                .arg(w.yajirusi.backColor().name())
                .arg(w.nyuryoku.backColor().name());
        lastAnswer = answer;
        lastSequence = sequence;
        lastInputOpen = w.phase() == Phase::Answering;
        return std::nullopt;
    }

private:
    Game& g;
    bool started = false;
    bool judgedOnce = false;
    bool messageUp = false;
    QString duringMessage;
    std::int64_t turnStart = 0;
    double level = 0;
    QString lastSequence, lastAnswer;
    QString judgedSequence, judgedAnswer;
    bool lastInputOpen = false;
    qsizetype seenMessages = 0;
};

}  // namespace

FORMKIT_RANDOM_PLAY_MAIN(ArrowsRandomPlayTest, Game, Checker, generate, name)
