// SPDX-License-Identifier: MIT
// The random play's shrinker: a failing list of actions cut down to the shortest
// one that still fails, whatever game replays it.
#include "testing/randomplay.h"

#include <QtTest>

using namespace formkit::testing;

namespace {

// The buttons of a slot machine's round, as control indexes: start, the three stops
// (each shown only after the one before it), and the bets, which change nothing here.
enum Button { Stop1, Stop2, Stop3, Start };

// A replay that breaks at the second charged start: a round is a start and its
// three stops in order, so the shortest failing list is start, three stops, start.
std::optional<Failure> failsOnSecondCharge(const std::vector<Action>& actions)
{
    int spinning = 0;  // reels still turning; the next stop to click is Stop1 + 3 - spinning
    int charges = 0;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const int button = actions[i].a;
        if (button == Start && spinning == 0) {
            spinning = 3;
            ++charges;
        } else if (spinning > 0 && button == Stop1 + 3 - spinning) {
            --spinning;
        }
        if (charges > 1)
            return Failure{i, "a second spin was charged"};
    }
    return std::nullopt;
}

}  // namespace

class ShrinkTest : public QObject {
    Q_OBJECT
private slots:
    void aBrokenInvariantIsShrunkToTheActionsThatBreakIt()
    {
        std::vector<Action> actions;
        for (int round = 0; round < 5; ++round)
            for (int c : {3, 5, 0, 7, 1, 2, 6})
                actions.push_back({0, c});
        QVERIFY(failsOnSecondCharge(actions).has_value());
        const auto shortest = shrink(actions, failsOnSecondCharge);
        QCOMPARE(shortest.size(), std::size_t(5));  // start, three stops, start
        QVERIFY(failsOnSecondCharge(shortest).has_value());
        QStringList buttons;
        for (const Action& a : shortest)
            buttons << QString::number(a.a);
        QCOMPARE(buttons.join(' '), QString("3 0 1 2 3"));
    }
};

QTEST_GUILESS_MAIN(ShrinkTest)
#include "test_randomplay.moc"
