// SPDX-License-Identifier: MIT
// The timer: its first tick one interval after enabling, none once disabled, and animations that rest out of sight.
#include "samplewindows.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

using namespace formkit;
using namespace formkit::testing;

class TimerTest : public QObject {
    Q_OBJECT
private slots:
    void timerTicksOneIntervalAfterEnablingAndNoneOnceDisabled()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        int ticks = 0;
        w.Timer1.onTick = [&] { ++ticks; };
        rt.clock.advance(1000);
        QCOMPARE(ticks, 0);
        w.Timer1.setEnabled(true);
        rt.clock.advance(99);
        QCOMPARE(ticks, 0);
        w.Timer1.setEnabled(true);  // already enabled: no restart
        rt.clock.advance(1);
        QCOMPARE(ticks, 1);
        w.Timer1.setEnabled(false);
        rt.clock.advance(1000);
        QCOMPARE(ticks, 1);
    }

    void animationRestsWhileTheWindowIsOutOfSightAndGameTimersTickOn_data()
    {
        QTest::addColumn<bool>("drawPaced");
        QTest::addColumn<bool>("minimise");  // else hidden: no longer exposed
        QTest::addColumn<int>("ticksAway");
        // clang-format off
        QTest::newRow("animation, minimised") << true << true << 0;
        QTest::newRow("animation, not exposed") << true << false << 0;
        QTest::newRow("game timer, minimised") << false << true << 10;
        QTest::newRow("game timer, not exposed") << false << false << 10;
        // clang-format on
    }

    void animationRestsWhileTheWindowIsOutOfSightAndGameTimersTickOn()
    {
        QFETCH(bool, drawPaced);
        QFETCH(bool, minimise);
        QFETCH(int, ticksAway);
        if (minimise && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            QSKIP("a Wayland client is not told that it is minimised: Qt takes the state back at once");
        TestRuntime rt;
        Sample w(rt.runtime());
        Timer timer(w, {.interval = kDrawPaceMs, .enabled = true, .drawPaced = drawPaced});
        int ticks = 0;
        timer.onTick = [&] { ++ticks; };
        showWindow(w);
        QCoreApplication::processEvents();
        rt.clock.advance(10 * kDrawPaceMs);
        QCOMPARE(ticks, 10);
        minimise ? w.showMinimized() : w.hide();
        QCoreApplication::processEvents();
        rt.clock.advance(10 * kDrawPaceMs + 5);
        QCOMPARE(ticks, 10 + ticksAway);
        QVERIFY(timer.enabled());
        minimise ? w.showNormal() : w.show();
        awaitExposed(w);
        QCoreApplication::processEvents();
        // An animation goes on a whole interval after the window is back.
        rt.clock.advance(kDrawPaceMs - 1);
        QCOMPARE(ticks, 10 + ticksAway + (drawPaced ? 0 : 1));
        rt.clock.advance(1);
        QCOMPARE(ticks, 11 + ticksAway);
    }
};

FORMKIT_TEST_MAIN(TimerTest)
#include "test_timer.moc"
