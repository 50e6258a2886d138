// SPDX-License-Identifier: MIT
// Random play of roded: words and every other kind of text committed and
// composed into the box, keys, held keys, clicks, resizes and time, with the
// game's invariants checked after every action. The sixth miss ends the
// program; the next action other than waiting starts it again.
#include "testing/randomplaytest.h"
#include "typingrules.h"
#include "typingwindow.h"

#include <QLineEdit>
#include <utility>

using namespace formkit;
using namespace formkit::testing;
using typing::Phase;
using typing::TypingWindow;

namespace {

enum Kind { TypeShownWord, ClearBox };

const QString kStart = QStringLiteral("スタート");
const QString kHyphens = QStringLiteral("-------");
const QString kGameOver = QString::fromUtf16(u"げ\uFF5Eむ\u3000\u3000糸冬り\uFF5E");
const QString kScoreSuffix = QString::fromUtf16(u"点とった\uFF5E\u3000");

// The box's editing keys (undo, cut and paste among them) and keys it ignores.
const KeyPress kKeys[] = {
    {Qt::Key_Backspace, {}},
    {Qt::Key_Delete, {}},
    {Qt::Key_Left, {}},
    {Qt::Key_Right, {}},
    {Qt::Key_Home, {}},
    {Qt::Key_End, {}},
    {Qt::Key_Return, {}},
    {Qt::Key_Escape, {}},
    {Qt::Key_Tab, {}},
    {Qt::Key_Backtab, Qt::ShiftModifier},
    {Qt::Key_Space, {}},
    {Qt::Key_A, {}},
    {Qt::Key_S, Qt::ShiftModifier},
    {Qt::Key_1, {}},
    {Qt::Key_Up, {}},
    {Qt::Key_F5, {}},
    {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier},
    {Qt::Key_Y, Qt::ControlModifier},
    {Qt::Key_X, Qt::ControlModifier},
    {Qt::Key_C, Qt::ControlModifier},
    {Qt::Key_V, Qt::ControlModifier},
    {Qt::Key_Insert, Qt::ShiftModifier},
};
// Milliseconds. The rows tick every 10, so 1 and 5 can stop between two ticks; 10 stands twice to
// come up more often.
const int kAdvances[] = {1, 5, 10, 10, 20, 50, 100, 250, 500, 1000, 3000};
// At speed 10 a row covers 10000 twips in 10000 ms, close to the whole playfield, so waits this
// long make misses likely even for rows nobody has matched.
const int kLongAdvances[] = {10000, 30000};

// Gives 1 to 8 characters, each from first up to but not including first + span: 0x20 with a span
// of 0x5F draws from 0x20 to 0x7E.
QString randomText(std::mt19937_64& random, ushort first, int span)
{
    QString s;
    for (int n = 1 + int(random() % 8); n > 0; --n)
        s += QChar(ushort(first + random() % std::uint64_t(span)));
    return s;
}

// Three of the thirteen cases give a plain table word, which scores only if a row happens to show
// it. Most of the others come near a match without being one, or strain the box: an empty commit,
// control characters inside a word, a word twice over.
QString hostileText(std::mt19937_64& random)
{
    const Pick pick(random);
    const QString word = typing::tableWord(pick(typing::kWordCount));
    switch (pick(13)) {
    case 0:
    case 1:
    case 2: return word;
    case 3: return kStart;
    case 4: return kHyphens;
    case 5: return randomText(random, 0x3041, 0x56) + (pick(2) ? randomText(random, 0x4E00, 0x5000) : QString());
    case 6: return randomText(random, 0x20, 0x5F);
    case 7: return {};
    // 4000 to 7999 copies of one katakana, far more than the box's bounded length, so the cut is
    // exercised too.
    case 8: return QString(4000 + pick(4000), QChar(0x30A2 + pick(40)));
    case 9: return word.left(1) + QChar(pick(32)) + word.mid(1) + QChar(0x7F);
    case 10: return kStart + (pick(2) ? QStringLiteral(" ") : QStringLiteral("\u3000"));
    case 11: return word.left(1);
    default: return word + word;
    }
}

Action generate(std::mt19937_64& random)
{
    const Pick pick(random);
    if (pick(30) == 0)
        return {Draw};
    const int roll = pick(40);
    if (roll < 11)
        return {TypeShownWord, pick(4), pick(2)};
    if (roll < 13)
        return {ClearBox};
    if (roll < 17)
        return {Commit, 0, 0, 0, hostileText(random)};
    if (roll < 19)
        return {Compose, pick(2), 0, 0, hostileText(random)};
    if (roll < 22)
        return pressOne(pick, kKeys);
    if (roll < 23)
        return holdOne(pick, kKeys, 40);
    if (roll < 25)
        return {ClickPoint, pick(720) - 20, pick(360) - 20};
    if (roll < 26)
        return clickNearOne(pick, 10, 3);
    if (roll < 27)
        return {Resize, 1 + pick(1200), 1 + pick(700)};
    if (pick(25) == 0)
        return {Advance, pick.from(kLongAdvances)};
    return {Advance, pick.from(kAdvances)};
}

QString name(const Action& a)
{
    switch (a.kind) {
    case TypeShownWord:
        return QStringLiteral("type the word of row %1%2").arg(a.a).arg(a.b ? " into an emptied box" : "");
    case ClearBox: return QStringLiteral("select all and delete");
    }
    return {};
}

struct Game : PlayedGame<TypingWindow> {
    // The player starts once the window is on screen, its frame and so the end line known.
    Game()
    {
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        player.nearControls = {&w.Picture1, &w.Label1[0], &w.Label1[1], &w.Label1[2], &w.Label1[3],
                               &w.Label4,   &w.hp,        &w.Label2,    &w.Label3,    &w.Text1};
    }

    Label& row(int i) { return w.Label1[std::size_t(i)]; }
    // What a player does to start over in the box: select everything and delete it.
    void clearBox()
    {
        pressKey(w, Qt::Key_A, Qt::ControlModifier);
        pressKey(w, Qt::Key_Backspace);
    }

    // A word typed into the box as it is commits it in the open composition's place.
    bool commits(const Action& a) const { return a.kind == TypeShownWord && !a.b; }
    void act(const Action& a)
    {
        switch (a.kind) {
        case TypeShownWord:
            if (a.b)
                clearBox();
            commitText(player.focused(), row(a.a).caption());
            break;
        case ClearBox: clearBox(); break;
        }
    }
};

// What the window shows and holds, to tell whether anything moved.
struct Snapshot {
    QStringList captions;
    QList<int> lefts;
    QList<int> speeds;
    int lives = 0;
    QString score;
    QString hp;
    // Shows a timer that still fires even when no row visibly moves.
    std::int64_t ticks = 0;
    int beeps = 0;
    // Compares every field, so one added above joins in by itself. The box's text is left out on
    // purpose: typing may still change it after the game has ended.
    bool operator==(const Snapshot&) const = default;

    static Snapshot of(Game& g)
    {
        Snapshot s;
        for (int i = 0; i < 4; ++i) {
            s.captions << g.row(i).caption();
            s.lefts << g.row(i).left();
            s.speeds << g.w.rowSpeed()[std::size_t(i)];
        }
        s.lives = g.w.lifeCount();
        s.score = g.w.Label3.caption();
        s.hp = g.w.hp.caption();
        s.ticks = g.rt.clock.ticks();
        s.beeps = g.rt.services.beeps;
        return s;
    }
};

class Checker {
public:
    explicit Checker(Game& game) : g(game), endLine(game.w.Picture1.width())
    {
        // While a closing message is up, time passes and the player types on: nothing may move.
        g.rt.services.whileMessageShown = [this](const QString&) {
            // A message that comes up while another is up shows the game went on, too.
            if (std::exchange(messageUp, true)) {
                // The hook has no result to return, so it leaves a flag for the next check() to
                // report.
                movedDuringMessage = true;
                return;
            }
            // No timer may be running by the time a closing message appears.
            if (this->g.rt.clock.running() != 0)
                movedDuringMessage = true;
            // Taken before time passes and text arrives, so that a row's step, a tick, a scored
            // match or a changed word shows up as a difference afterwards.
            const Snapshot before = Snapshot::of(this->g);
            this->g.rt.clock.advance(5000);
            commitText(this->g.w.Text1.lineEdit(), this->g.row(0).caption());
            commitText(this->g.w.Text1.lineEdit(), kStart);
            if (!(Snapshot::of(this->g) == before))
                movedDuringMessage = true;
            // Cleared so that the second closing message is probed like the first and not taken
            // for a nested one.
            messageUp = false;
        };
    }

    std::optional<QString> check(const Action& action)
    {
        // Once the program has ended, time passing may change nothing.
        if (atEnd)
            return Snapshot::of(g) == *atEnd ? std::nullopt
                                             : std::optional<QString>(QStringLiteral("the game went on after its end"));
        auto broken = checkRules(action);
        if (!broken && g.rt.services.ends > 0)
            atEnd = Snapshot::of(g);
        return broken;
    }

private:
    std::optional<QString> checkRules(const Action& action)
    {
        TypingWindow& w = g.w;
        const TestServices& s = g.rt.services;
        if (movedDuringMessage)
            return QStringLiteral("the game went on while a closing message was up");
        if (w.Picture1.width() != endLine)
            return QStringLiteral("the end line moved from %1 to %2").arg(endLine).arg(w.Picture1.width());

        const int lives = w.lifeCount();
        if (lives < 0 || lives > 6 || lives > lastLives)
            return QStringLiteral("lives %1 after %2").arg(lives).arg(lastLives);
        // Each life lost held the program still for a second.
        if (g.rt.clock.slept() != 1000 * (6 - lives))
            return QStringLiteral("%1 ms of pauses for %2 lives lost").arg(g.rt.clock.slept()).arg(6 - lives);
        // A miss empties the box, and while time passes nothing types into it again
        // (but the player during the closing messages).
        if (action.kind == Advance && lives < lastLives && lives > 0 && !w.Text1.text().isEmpty())
            return QStringLiteral("a miss left \"%1\" in the box").arg(w.Text1.text().left(20));
        lastLives = lives;
        const Phase phase = w.phase();
        if (phase != Phase::Waiting)
            started = true;
        if (!started) {
            if (w.Label4.visible() || lives != 6)
                return QStringLiteral("before the start: Hp shown %1, lives %2").arg(w.Label4.visible()).arg(lives);
        } else {
            if (w.hp.caption() != QString(lives, QChar(0x2605)))
                return QStringLiteral("hp shows \"%1\" for %2 lives").arg(w.hp.caption()).arg(lives);
            if (w.Timer1.enabled() != (lives > 0) || phase != (lives > 0 ? Phase::Playing : Phase::GameOver))
                return QStringLiteral("the rows' timer runs %1 in phase %2 with %3 lives")
                    .arg(w.Timer1.enabled())
                    .arg(int(phase))
                    .arg(lives);
        }
        const bool over = lives == 0;
        const QStringList closing = {kGameOver, w.Label3.caption() + kScoreSuffix};
        if (s.ends != (over ? 1 : 0) || s.messages != (over ? closing : QStringList()))
            return QStringLiteral("%1 ends and messages [%2] with %3 lives")
                .arg(s.ends)
                .arg(s.messages.join(", "))
                .arg(lives);

        // The score: only matches add to it, 100 to 300 each, with a beep each.
        const double score = w.Label3.number();
        const int matches = s.beeps - lastBeeps;
        if (std::fmod(score, 100) != 0 || score < lastScore || score - lastScore < 100 * matches ||
            score - lastScore > 300 * matches)
            return QStringLiteral("score went from %1 to %2 with %3 beeps").arg(lastScore).arg(score).arg(matches);
        const bool oneCommit = (action.kind == TypeShownWord && !action.b) || action.kind == Commit;
        if (oneCommit && matches > 0 && !w.Text1.text().isEmpty() && !over)
            return QStringLiteral("a match left \"%1\" in the box").arg(w.Text1.text().left(20));
        lastScore = score;
        lastBeeps = s.beeps;

        for (int i = 0; i < 4; ++i) {
            const Label& row = g.row(i);
            const int speed = w.rowSpeed()[std::size_t(i)];
            if (speed < 10 || speed > 240 || speed % 10 != 0)
                return QStringLiteral("row %1 at speed %2").arg(i).arg(speed);
            const QString caption = row.caption();
            bool inTable = false;
            for (int k = 0; k < typing::kWordCount; ++k)
                inTable = inTable || caption == typing::tableWord(k);
            if (!inTable && (started || caption != kHyphens))
                return QStringLiteral("row %1 shows \"%2\"").arg(i).arg(caption);
            if (row.left() < 0 || row.left() % 10 != 0 || row.left() + row.width() >= endLine ||
                (!started && row.left() != 0))
                return QStringLiteral("row %1 at %2, %3 wide, end line %4")
                    .arg(i)
                    .arg(row.left())
                    .arg(row.width())
                    .arg(endLine);
            // White at the lowest speed; else the tint of the speed before the latest match.
            const QColor back = row.backColor();
            const int tint = 255 - back.green();
            const bool white = back == QColor(255, 255, 255) && speed == 10;
            const bool tinted = back.red() == 255 && back.green() == back.blue() &&
                                (tint == speed - 10 || (speed == 240 && tint == 240));
            if (!white && !tinted)
                return QStringLiteral("row %1 coloured %2 at speed %3").arg(i).arg(back.name()).arg(speed);
        }
        return std::nullopt;
    }

    Game& g;
    const int endLine;
    std::optional<Snapshot> atEnd;
    bool started = false;
    bool messageUp = false;
    bool movedDuringMessage = false;
    int lastLives = 6;
    double lastScore = 0;
    int lastBeeps = 0;
};

}  // namespace

FORMKIT_RANDOM_PLAY_MAIN(TypingRandomPlayTest, Game, Checker, generate, name)
