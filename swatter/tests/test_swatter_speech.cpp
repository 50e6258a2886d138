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
using Game = SpeechFixture<SwatterWindow>;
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
    // it moves on), the time at 20, 10 and 5, the end with the score and
    // the best; nothing between, and nothing once the game is over. What comes
    // while the voice is busy waits and is said together (a click does not
    // silence the reader; a key does).
    void aGameIsToldAsItGoes()
    {
        Game g;
        click(g.w.Command1);
        QCOMPARE(g.said(), QStringList{"すたーと"});
        QCOMPARE(g.after(2000), (QStringList{"はち", "はえ、か"}));
        // A hit says nothing: the bell tells it.
        pressKey(g.w, Qt::Key_3);
        QCOMPARE(g.said(), QStringList());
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
        // clang-format off
        QTest::newRow("1 fly") << 0 << int(Qt::Key_1) << false << "400";
        QTest::newRow("2 mosquito") << 1 << int(Qt::Key_2) << false << "300";
        QTest::newRow("3 bee") << 2 << int(Qt::Key_3) << false << "500";
        QTest::newRow("keypad 1 fly") << 0 << int(Qt::Key_1) << true << "400";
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
            QCOMPARE(g.said(), QStringList());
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

    // A target swatted while its showing up still waits for the voice is not said;
    // the next that shows is.
    void aTargetSwattedBeforeItIsSaidIsNotSaid()
    {
        Game g;
        g.rt.services.queueDraws({0.1f, 0.1f});
        click(g.w.Command1);
        g.rt.clock.advance(800);
        QCOMPARE(g.said(), QStringList{"すたーと"});
        const auto point = seenPoint(g.w.Label3, {&g.w.Label1, &g.w.Label2, &g.w.Label3});
        QVERIFY(point);
        clickAt(g.w.Label3.widget(), *point);
        QCOMPARE(g.w.Label4.caption(), QString("500"));
        QCOMPARE(g.after(200), QStringList{"はえ"});
    }
};

FORMKIT_TEST_MAIN(SwatterSpeechTest)
#include "test_swatter_speech.moc"
