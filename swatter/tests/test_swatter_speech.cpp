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
    // the best; nothing between, and nothing once the game is over.
    void aGameIsToldAsItGoes()
    {
        Game g;
        click(g.w.Command1);
        QCOMPARE(g.said(), QStringList{"スタート、残り 30 秒"});
        QCOMPARE(g.after(800), QStringList{"蜂"});
        QCOMPARE(g.after(200), QStringList{"蝿"});
        QCOMPARE(g.after(200), QStringList{"蚊"});
        pressKey(g.w, Qt::Key_3);
        QCOMPARE(g.said(), QStringList{"蜂 500点"});
        // The fly and the mosquito jump on, shown all along; the bee shows again.
        QCOMPARE(g.after(1000), QStringList{"蜂"});
        QCOMPARE(g.after(7800), QStringList{"残り 20 秒"});
        QCOMPARE(g.after(10000), QStringList{"残り 10 秒"});
        QCOMPARE(g.after(4999), QStringList());
        QCOMPARE(g.after(1), QStringList{"残り 5 秒"});
        QCOMPARE(g.after(5000), QStringList{"残り 0 秒、終了。得点 500、ハイスコア 500"});
        QCOMPARE(g.after(10000), QStringList());
        // The next game's best stays the higher score.
        click(g.w.Command1);
        g.rt.clock.advance(30000);
        QCOMPARE(g.said().last(), QString("残り 0 秒、終了。得点 0、ハイスコア 500"));
    }

    void keysSwatAsAClickDoes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("spoken");
        // clang-format off
        QTest::newRow("1 fly") << 0 << int(Qt::Key_1) << false << "400" << "蝿 400点";
        QTest::newRow("2 mosquito") << 1 << int(Qt::Key_2) << false << "300" << "蚊 300点";
        QTest::newRow("3 bee") << 2 << int(Qt::Key_3) << false << "500" << "蜂 500点";
        QTest::newRow("keypad 1 fly") << 0 << int(Qt::Key_1) << true << "400" << "蝿 400点";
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
            g.rt.clock.advance(1200);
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

    // A click on a target is told as its key is.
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
        QCOMPARE(g.said(), QStringList{"蜂 500点"});
    }
};

FORMKIT_TEST_MAIN(SwatterSpeechTest)
#include "test_swatter_speech.moc"
