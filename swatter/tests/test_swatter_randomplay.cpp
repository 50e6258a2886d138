// SPDX-License-Identifier: MIT
// Random play of dozi: clicks on the targets, the start button and anywhere else,
// keys, held keys, text from an input method, resizes and time, with the game's
// invariants checked after every action.
#include "swatterwindow.h"
#include "testing/randomplaytest.h"

#include <cmath>

using namespace formkit;
using namespace formkit::testing;
using swatter::SwatterWindow;

namespace {

enum Kind { ClickTarget, ClickStart };

// Keys a player presses: 1, 2 and 3 swat (Space and Return press the start button
// when it has the focus, Tab moves the focus to it, F2 asks for the state).
const Qt::Key kKeys[] = {Qt::Key_Space,  Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Tab,      Qt::Key_Backtab,
                         Qt::Key_Escape, Qt::Key_S,      Qt::Key_A,      Qt::Key_1,        Qt::Key_Left,
                         Qt::Key_Up,     Qt::Key_F1,     Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_2,
                         Qt::Key_3,      Qt::Key_F2};
const Qt::KeyboardModifiers kModifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier};
// Mostly the short waits between a player's clicks, now and then a long one.
const int kAdvances[] = {1, 10, 99, 100, 250, 400, 800, 1000, 1200};
// A single step of 31000 outlasts a whole 30-second game.
const int kLongAdvances[] = {2500, 9000, 31000};
// In the order of Game::targets; a target that shows earlier than this many milliseconds after the
// start breaks a rule.
const int kIntervals[] = {1000, 1200, 800};  // fly, mosquito, bee
// In the same order. The three values differ, so the points gained tell which target was hit.
const int kPoints[] = {400, 300, 500};

QString hostileText(std::mt19937_64& random)
{
    const Pick pick(random);
    switch (pick(6)) {
    case 0: return {};
    case 1: return QStringLiteral("蝿");
    case 2: return QStringLiteral("スタート");
    case 3: return QString(2000, u'あ');
    case 4: return QStringLiteral("\t\n\r\x1b\x7f") + QChar(0) + QStringLiteral("x");
    default: {
        QString s;
        // One to twelve characters, each either hiragana from U+3041 to U+3096 or printable ASCII
        // from U+0020 to U+007E.
        for (int n = 1 + pick(12); n > 0; --n)
            s += pick(2) ? QChar(0x3041 + pick(0x56)) : QChar(0x20 + pick(0x5f));
        return s;
    }
    }
}

Action generate(std::mt19937_64& random)
{
    const Pick pick(random);
    if (pick(30) == 0)
        return {Draw};
    const int roll = pick(40);
    if (roll < 14)
        return {ClickTarget, pick(3)};
    if (roll < 16)
        return {ClickStart};
    if (roll < 19)
        return {ClickPoint, pick(500) - 20, pick(420) - 20};
    if (roll < 21)
        return clickNearOne(pick, 11, 2);
    if (roll < 23)
        return {Key, pick.from(kKeys), int(pick.from(kModifiers))};
    if (roll < 24)
        return {HeldKey, pick.from(kKeys), 0, 2 + pick(30)};
    if (roll < 25)
        return {Commit, 0, 0, 0, hostileText(random)};
    if (roll < 26)
        return {Compose, 0, 0, 0, hostileText(random)};
    if (roll < 27)
        return {Resize, 1 + pick(900), 1 + pick(700)};
    if (roll < 28)
        return {Minimize, pick(2)};
    if (pick(20) == 0)
        return {Advance, pick.from(kLongAdvances)};
    return {Advance, pick.from(kAdvances)};
}

QString name(const Action& a)
{
    switch (a.kind) {
    case ClickTarget: return QStringLiteral("click target %1 where it shows").arg(a.a + 1);
    case ClickStart: return QStringLiteral("click the start button");
    }
    return {};
}

struct Game : PlayedGame<SwatterWindow> {
    // The order matches kIntervals and kPoints, so one index stands for a target, its wait and its
    // points.
    Label* targets[3] = {&w.Label1, &w.Label2, &w.Label3};

    Game()
    {
        player.nearControls = {&w.Command1, &w.Picture1, &w.Label1, &w.Label2, &w.Label3, &w.Label4,
                               &w.Label5,   &w.Label6,   &w.Label7, &w.Label8, &w.Label9};
    }

    // Where a player sees the target, or its middle when none of it shows (a click
    // beside it, then).
    QPoint seenPoint(const Label& target) const
    {
        // The qualifier is needed: this member has the same name and would hide the library's
        // function.
        return testing::seenPoint(target, {targets[0], targets[1], targets[2]})
            .value_or(target.widget()->rect().center());
    }

    void act(const Action& a)
    {
        switch (a.kind) {
        case ClickTarget: clickAt(targets[a.a]->widget(), seenPoint(*targets[a.a])); break;
        case ClickStart: click(w.Command1); break;
        }
    }
};

// The rules of a game, followed from outside: when it started, what it scored,
// what the best must be.
class Checker {
public:
    // Keeps a reference, so the game must outlive the checker.
    explicit Checker(Game& game) : g(game) {}

    // Before an action: what a swatting key must do. A target's key on the target while
    // it shows and its key is alive swats it; on the target while it is away, it misses
    // and the key swats nothing for the target's next two jumps.
    void expect(const Action& a)
    {
        expectedGain = -1;
        const bool running = g.w.phase() == swatter::Phase::Playing;
        if (!running || (a.kind != Key && a.kind != HeldKey))
            return;
        const int k = a.a - Qt::Key_1;
        if (k < 0 || k > 2 || a.b != Qt::NoModifier)
            return;
        bool shown = g.targets[k]->visible();
        expectedGain = 0;
        for (int press = 0; press < (a.kind == Key ? 1 : a.c); ++press) {
            if (!shown) {
                dead[k] = swatter::kDeadJumps;
            } else if (dead[k] == 0) {
                expectedGain += kPoints[k];
                shown = false;
            }
        }
    }

    std::optional<QString> check(const Action&)
    {
        SwatterWindow& w = g.w;
        const Timer* timers[] = {&w.Timer1, &w.Timer2, &w.Timer3, &w.Timer4};
        const bool running = w.phase() == swatter::Phase::Playing;
        for (const Timer* t : timers)
            if (t->enabled() != running)
                return QStringLiteral("timers 1-4 not enabled together, playing %5: %1%2%3%4")
                    .arg(w.Timer1.enabled())
                    .arg(w.Timer2.enabled())
                    .arg(w.Timer3.enabled())
                    .arg(w.Timer4.enabled())
                    .arg(running);
        if (g.rt.clock.running() != (running ? 4 : 0))
            return QStringLiteral("%1 timers run on the clock").arg(g.rt.clock.running());

        const std::int64_t now = g.rt.clock.now();
        const double score = w.Label4.number();
        const int beeps = g.rt.services.beeps;
        if (running && !wasRunning) {
            if (score != 0)
                return QStringLiteral("a game started with score %1").arg(score);
            started = true;
            startedAt = now;
            lastScore = 0;
            lastNow = now;
            std::fill(std::begin(dead), std::end(dead), 0);
        }
        // Each jump since the last look brings a dead key one nearer to swatting again.
        if (running) {
            for (int k = 0; k < 3; ++k) {
                const std::int64_t jumps = (now - startedAt) / kIntervals[k] - (lastNow - startedAt) / kIntervals[k];
                dead[k] = int(std::max<std::int64_t>(0, dead[k] - jumps));
                if (w.deadJumps()[std::size_t(k)] != dead[k])
                    return QStringLiteral("key %1 waits %2 jumps, %3 by the rule")
                        .arg(k + 1)
                        .arg(w.deadJumps()[std::size_t(k)])
                        .arg(dead[k]);
            }
        }
        lastNow = now;
        if (expectedGain >= 0 && score - lastScore != expectedGain)
            return QStringLiteral("a swatting key scored %1, the rule %2").arg(score - lastScore).arg(expectedGain);
        if (!running && wasRunning) {
            if (now - startedAt < 30000)
                return QStringLiteral("a game ended after %1 ms").arg(now - startedAt);
            best = std::max(best, score);
        }
        wasRunning = running;

        // The time: "00" until the first start, then 30 less the whole seconds since the start.
        const QString time = w.Label6.caption();
        if (!started) {
            if (time != QStringLiteral("00"))
                return QStringLiteral("the time shows \"%1\" before the first start").arg(time);
        } else {
            const double due = running ? 30 - double((now - startedAt) / 1000) : 0;
            if (w.Label6.number() != due || due < 0 || due > 30)
                return QStringLiteral("the time shows \"%1\", %2 ms after the start").arg(time).arg(now - startedAt);
        }

        // The score: only hits add to it, one target at a time, with a beep each.
        if (score != lastScore || beeps != lastBeeps) {
            const double gained = score - lastScore;
            const int k = int(std::find(std::begin(kPoints), std::end(kPoints), int(gained)) - std::begin(kPoints));
            if (!running || k == 3 || beeps != lastBeeps + 1)
                return QStringLiteral("score went from %1 to %2 with %3 beeps")
                    .arg(lastScore)
                    .arg(score)
                    .arg(beeps - lastBeeps);
            if (g.targets[k]->visible() || !shownBefore[k])
                return QStringLiteral("target %1 scored without being swatted").arg(k + 1);
        }
        if (std::fmod(score, 100) != 0 || score == 100 || score == 200 || score < 0)
            return QStringLiteral("score %1 is no sum of 400, 300 and 500").arg(score);
        lastScore = score;
        lastBeeps = beeps;

        for (int k = 0; k < 3; ++k) {
            const Label& t = *g.targets[k];
            if (t.visible() != t.enabled())
                return QStringLiteral("target %1 visible %2 but enabled %3")
                    .arg(k + 1)
                    .arg(t.visible())
                    .arg(t.enabled());
            if (t.visible() && (!running || now - startedAt < kIntervals[k]))
                return QStringLiteral("target %1 shows %2 ms after the start, running %3")
                    .arg(k + 1)
                    .arg(now - startedAt)
                    .arg(running);
            if (t.visible() && (t.left() < 1 || t.left() > 5400 || t.top() < 1 || t.top() > 3500))
                return QStringLiteral("target %1 at %2, %3").arg(k + 1).arg(t.left()).arg(t.top());
            shownBefore[k] = t.visible();
        }
        if (w.Label9.number() != best)
            return QStringLiteral("best %1, the best finished game scored %2").arg(w.Label9.caption()).arg(best);
        return std::nullopt;
    }

private:
    Game& g;
    bool started = false;
    bool wasRunning = false;
    std::int64_t startedAt = 0;
    double lastScore = 0;
    int lastBeeps = 0;
    double best = 0;
    bool shownBefore[3] = {};
    std::int64_t lastNow = 0;
    int dead[3] = {};
    int expectedGain = -1;  ///< what the last action's swatting key must score; -1 for no such key
};

}  // namespace

FORMKIT_RANDOM_PLAY_MAIN(SwatterRandomPlayTest, Game, Checker, generate, name)
