// SPDX-License-Identifier: MIT
// The manual clock: ticks in time order, one interval after enabling, none once
// disabled, and a pause that moves time without firing anything.
#include "testing/gametest.h"

using namespace formkit;
using namespace formkit::testing;

namespace {
struct Log {
    std::vector<std::pair<std::int64_t, int>> ticks;  // (time, timer id)
};
}  // namespace

class ManualClockTest : public QObject {
    Q_OBJECT
private slots:
    void firstTickComesOneIntervalAfterStart()
    {
        ManualClock clock;
        int ticks = 0;
        auto timer = clock.makeTimer([&] { ++ticks; });
        timer->start(65);
        clock.advance(64);
        QCOMPARE(ticks, 0);
        clock.advance(1);
        QCOMPARE(ticks, 1);
        clock.advance(650);
        QCOMPARE(ticks, 11);
    }

    void stoppedTimerNeverTicks()
    {
        ManualClock clock;
        int ticks = 0;
        auto timer = clock.makeTimer([&] { ++ticks; });
        timer->start(10);
        clock.advance(25);
        timer->stop();
        clock.advance(1000);
        QCOMPARE(ticks, 2);
    }

    void ticksOfSeveralTimersComeInTimeOrder()
    {
        ManualClock clock;
        Log log;
        auto bee = clock.makeTimer([&] { log.ticks.push_back({clock.now(), 800}); });
        auto fly = clock.makeTimer([&] { log.ticks.push_back({clock.now(), 1000}); });
        auto mosquito = clock.makeTimer([&] { log.ticks.push_back({clock.now(), 1200}); });
        fly->start(1000);
        mosquito->start(1200);
        bee->start(800);
        clock.advance(2400);
        const std::vector<std::pair<std::int64_t, int>> expected{{800, 800},   {1000, 1000}, {1200, 1200}, {1600, 800},
                                                                 {2000, 1000}, {2400, 1200}, {2400, 800}};
        // At 2400 the mosquito was scheduled (at 1200) before the bee (at 1600).
        QCOMPARE(log.ticks, expected);
    }

    void pauseMovesTimeWithoutFiringAndALateTimerTicksOnce()
    {
        ManualClock clock;
        int slow = 0;
        int fast = 0;
        std::unique_ptr<TimerDriver> fastTimer;
        auto slowTimer = clock.makeTimer([&] {
            ++slow;
            if (slow == 1)
                clock.sleep(1000);  // blocks from 100 to 1100
        });
        fastTimer = clock.makeTimer([&] { ++fast; });
        slowTimer->start(100);
        fastTimer->start(30);
        clock.advance(100);  // fast ticks at 30, 60, 90; slow at 100 and sleeps
        QCOMPARE(clock.now(), 1100);
        // Both fell due during the pause and have ticked once right after it.
        QCOMPARE(fast, 4);
        QCOMPARE(slow, 2);
        clock.advance(30);  // fast keeps time from 1100
        QCOMPARE(fast, 5);
        QCOMPARE(clock.slept(), 1000);
    }

    void timerStartedInsideATickGetsAFullInterval()
    {
        ManualClock clock;
        int second = 0;
        auto secondTimer = clock.makeTimer([&] { ++second; });
        auto first = clock.makeTimer([&] { secondTimer->start(1000); });
        first->start(500);
        clock.advance(500);
        first->stop();
        clock.advance(999);
        QCOMPARE(second, 0);
        clock.advance(1);
        QCOMPARE(second, 1);
    }
};

FORMKIT_TEST_MAIN(ManualClockTest)
#include "test_manualclock.moc"
