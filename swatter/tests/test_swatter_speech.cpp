// SPDX-License-Identifier: MIT
// dozi heard through a screen reader and played from the keyboard: what it
// announces and when, and the keys 1, 2 and 3 that swat as a click does.
#include "swatterwindow.h"
#include "testing/accessiblenames.h"
#include "testing/gametest.h"

using namespace formkit;
using namespace formkit::testing;
using swatter::SwatterWindow;

namespace {
struct Game : GameFixture<SwatterWindow> {
    QStringList said() { return rt.services.takeAnnouncements(); }
    QStringList after(int ms)
    {
        rt.clock.advance(ms);
        return said();
    }
};
}  // namespace

class SwatterSpeechTest : public QObject {
    Q_OBJECT
private slots:
    // Every control that takes the focus has a name for a screen reader to say.
    void everyControlThatTakesTheFocusHasAName()
    {
        Game g;
        QCOMPARE(unnamedFocusable(g.w), QStringList());
    }

    // A game told from start to end: the start, each target as it shows (not as
    // it moves on), each hit, the time at 20, 10 and 5, the end with the score and
    // the best; nothing between, and nothing once the game is over. What comes
    // while the voice is busy waits and is said together (a click does not
    // silence the reader; a key does).
    void aGameIsToldAsItGoes()
    {
        Game g;
        click(g.w.Command1);
        QCOMPARE(g.said(), QStringList{"すたーと"});
        QCOMPARE(g.after(2000), (QStringList{"はち", "はえ。か"}));
        pressKey(g.w, Qt::Key_3);
        QCOMPARE(g.said(), QStringList{"はち 500"});
        // The fly and the mosquito jump on, shown all along; the bee shows again.
        QCOMPARE(g.after(2000), QStringList{"はち"});
        QCOMPARE(g.after(5999), QStringList());
        QCOMPARE(g.after(1), QStringList{"のこり 20 びょう"});
        QCOMPARE(g.after(10000), QStringList{"のこり 10 びょう"});
        QCOMPARE(g.after(4999), QStringList());
        QCOMPARE(g.after(1), QStringList{"のこり 5 びょう"});
        QCOMPARE(g.after(5000), QStringList{"しゅうりょう。とくてん 500、はいすこあ 500"});
        QCOMPARE(g.after(10000), QStringList());
        // The next game's best stays the higher score.
        click(g.w.Command1);
        g.rt.clock.advance(30000);
        QCOMPARE(g.said().last(), QString("しゅうりょう。とくてん 0、はいすこあ 500"));
    }

    void keysSwatAsAClickDoes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("spoken");
        // clang-format off
        QTest::newRow("1 fly") << 0 << int(Qt::Key_1) << false << "400" << "はえ 400";
        QTest::newRow("2 mosquito") << 1 << int(Qt::Key_2) << false << "300" << "か 300";
        QTest::newRow("3 bee") << 2 << int(Qt::Key_3) << false << "500" << "はち 500";
        QTest::newRow("keypad 1 fly") << 0 << int(Qt::Key_1) << true << "400" << "はえ 400";
        // clang-format on
    }
    // With the playfield or スタート focused, a target's key scores it, beeps and
    // hides it, as a click does; the same key on the hidden target, or between
    // games, does nothing.
    void keysSwatAsAClickDoes()
    {
        QFETCH(int, index);
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QFETCH(QString, score);
        QFETCH(QString, spoken);
        const Qt::KeyboardModifiers modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
        for (const bool onStart : {false, true}) {
            Game g;
            Label* targets[] = {&g.w.Label1, &g.w.Label2, &g.w.Label3};
            Label& target = *targets[index];
            pressKey(g.w, Qt::Key(key), modifiers);
            click(g.w.Command1);
            if (!onStart)
                g.w.Picture1.widget()->setFocus(Qt::TabFocusReason);
            QCOMPARE(g.w.focusWidget(), onStart ? g.w.Command1.widget() : g.w.Picture1.widget());
            // Every target has shown, and what they said is over.
            g.rt.clock.advance(3000);
            g.said();
            pressKey(g.w, Qt::Key(key), modifiers);
            QCOMPARE(g.w.Label4.caption(), score);
            QCOMPARE(g.rt.services.beeps, 1);
            QVERIFY(!target.visible() && !target.enabled());
            QCOMPARE(g.said(), QStringList{spoken});
            pressKey(g.w, Qt::Key(key), modifiers);
            QCOMPARE(g.w.Label4.caption(), score);
            QCOMPARE(g.rt.services.beeps, 1);
            // Ctrl with the key is no swat.
            g.rt.clock.advance(1200);
            pressKey(g.w, Qt::Key(key), modifiers | Qt::ControlModifier);
            QCOMPARE(g.w.Label4.caption(), score);
            QVERIFY(target.visible());
        }
    }

    // A click on a target is told as its key is; its showing up, still waiting for
    // the voice, is not said once it is swatted.
    void aClickedHitIsToldAsAKeyedOne()
    {
        Game g;
        g.rt.services.queueDraws({0.1f, 0.1f});
        click(g.w.Command1);
        g.rt.clock.advance(800);
        g.said();
        const auto point = seenPoint(g.w.Label3, {&g.w.Label1, &g.w.Label2, &g.w.Label3});
        QVERIFY(point);
        clickAt(g.w.Label3.widget(), *point);
        QCOMPARE(g.after(200), QStringList{"はち 500"});
    }
};

FORMKIT_TEST_MAIN(SwatterSpeechTest)
#include "test_swatter_speech.moc"
