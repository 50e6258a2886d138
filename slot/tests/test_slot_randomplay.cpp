// SPDX-License-Identifier: MIT
// Random play of Pelkora: clicks anywhere, keys, the paytable, resizes and time,
// with the slot machine's invariants checked after every action.
#include "slotwindow.h"
#include "testing/randomplaytest.h"

#include <QMenuBar>

using namespace formkit;
using namespace formkit::testing;
using slot::Phase;
using slot::SlotWindow;

namespace {

enum Kind { ClickControl, ClickNext, OpenPaytable, ClosePaytable };

const Qt::Key kKeys[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Left, Qt::Key_Right,
                         Qt::Key_Up,    Qt::Key_Down,   Qt::Key_S,   Qt::Key_1,    Qt::Key_Escape};
const int kAdvances[] = {1, 13, 65, 130, 650, 5000};

Action generate(std::mt19937_64& random)
{
    const Pick pick(random);
    switch (pick(26)) {
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25: return {ClickNext};
    case 0:
    case 1:
    case 2: return {ClickPoint, pick(340), pick(360)};
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: return {ClickControl, pick(9)};
    case 9:
    case 10: return {Key, pick.from(kKeys), 0, pick(4) == 0};
    case 11:
    case 12:
    case 13:
    case 14: return {Advance, pick.from(kAdvances)};
    case 15: return {OpenPaytable};
    case 16: return {ClosePaytable};
    case 17: return {Resize, 100 + pick(500), 80 + pick(500)};
    default: return {Commit, 0, 0, 0, pick(2) ? QStringLiteral("スタート") : QString(500, u'x')};
    }
}

QString name(const Action& a)
{
    switch (a.kind) {
    case ClickControl: return QStringLiteral("click control %1").arg(a.a);
    case ClickNext: return QStringLiteral("click the shown stop button, or start");
    case OpenPaytable: return QStringLiteral("open the paytable");
    case ClosePaytable: return QStringLiteral("close the paytable");
    }
    return {};
}

// The rules, written out independently of the game's own evaluation.
int expectedPayout(int d1, int d2, int d3, int bet)
{
    if (d1 == d2 && d2 == d3)
        return (d1 == 7 ? 70 : 50) * bet;
    if (d2 == d1 + 1 && d3 == d2 + 1)
        return 60 * bet;
    return 0;
}

struct Game : PlayedGame<SlotWindow> {
    void act(const Action& a)
    {
        Control* controls[] = {&w.Command1, &w.Command2, &w.Command3, &w.Command4, &w.Option1,
                               &w.Option2,  &w.Option3,  &w.Option4,  &w.Option5};
        switch (a.kind) {
        case ClickControl: click(*controls[a.a]); break;
        case ClickNext: {
            // What a player mostly does: click the button that plays on.
            Control* next = &w.Command4;
            for (Control* stop : {&w.Command1, &w.Command2, &w.Command3})
                if (stop->visible())
                    next = stop;
            click(*next);
            break;
        }
        case OpenPaytable:
            w.mnu.action()->trigger();
            if (w.paytable())
                awaitExposed(*w.paytable());
            break;
        case ClosePaytable:
            if (w.paytable())
                w.paytable()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            break;
        }
    }
};

class Checker {
public:
    explicit Checker(Game& game) : w(game.w) {}

    std::optional<QString> check(const Action&)
    {
        const OptionButton* options[] = {&w.Option1, &w.Option2, &w.Option3, &w.Option4, &w.Option5};
        int selected = 0, bet = 0, shown = 0;
        for (int k = 1; k <= 5; ++k) {
            selected += options[k - 1]->value();
            if (options[k - 1]->value())
                bet = k;
            shown += options[k - 1]->visible();
        }
        if (selected != 1)
            return QStringLiteral("%1 bets selected").arg(selected);
        int digits[3];
        const Label* reels[] = {&w.Label1, &w.Label2, &w.Label3};
        for (int i = 0; i < 3; ++i) {
            const auto d = strictNumber(reels[i]->caption());
            if (!d || *d < 1 || *d > 9 || *d != int(*d))
                return QStringLiteral("reel %1 shows \"%2\"").arg(i + 1).arg(reels[i]->caption());
            digits[i] = int(*d);
        }
        // The phase names which reels spin; what shows and what runs must follow it.
        const Phase phase = w.phase();
        // The number of reels still spinning: 3 to 1, and 0 when ready.
        const int state = phase == Phase::Spinning3   ? 3
                          : phase == Phase::Spinning2 ? 2
                          : phase == Phase::Spinning1 ? 1
                                                      : 0;
        const bool t[] = {w.Timer1.enabled(), w.Timer2.enabled(), w.Timer3.enabled()};
        const bool c[] = {w.Command1.visible(), w.Command2.visible(), w.Command3.visible()};
        bool follows = shown == (state == 0 ? 5 : 1);
        for (int i = 0; i < 3; ++i)
            follows = follows && t[i] == (i >= 3 - state) && c[i] == (state != 0 && i == 3 - state);
        if (!follows)
            return QStringLiteral("phase %1 with timers %2%3%4, stops %5%6%7, %8 options shown")
                .arg(state)
                .arg(t[0])
                .arg(t[1])
                .arg(t[2])
                .arg(c[0])
                .arg(c[1])
                .arg(c[2])
                .arg(shown);
        if (state != 0 && !options[bet - 1]->visible())
            return QStringLiteral("the selected bet is hidden during a spin");
        if (!w.Command4.visible())
            return QStringLiteral("the start button is hidden");

        const double money = w.Label4.number();
        const double payout = w.Label5.number();
        if (lastState == 0 && state == 3) {
            // A start: the last payout credited, then the bet charged.
            expectedMoney += lastPayout - bet;
            spinBet = bet;
        } else if (state != lastState && !(lastState == 3 && state == 2) && !(lastState == 2 && state == 1) &&
                   !(lastState == 1 && state == 0)) {
            return QStringLiteral("state went from %1 to %2").arg(lastState).arg(state);
        }
        if (money != expectedMoney)
            return QStringLiteral("money %1, expected %2").arg(money).arg(expectedMoney);
        const double due = (state == 0 && spinBet) ? expectedPayout(digits[0], digits[1], digits[2], spinBet) : 0;
        if (payout != due)
            return QStringLiteral("payout %1 for reels %2%3%4 at bet %5, expected %6")
                .arg(payout)
                .arg(digits[0])
                .arg(digits[1])
                .arg(digits[2])
                .arg(spinBet)
                .arg(due);
        lastState = state;
        lastPayout = payout;
        return std::nullopt;
    }

private:
    SlotWindow& w;
    int lastState = 0;
    double lastPayout = 0;
    double expectedMoney = 100;
    int spinBet = 0;
};

}  // namespace

FORMKIT_RANDOM_PLAY_MAIN(SlotRandomPlayTest, Game, Checker, generate, name)
