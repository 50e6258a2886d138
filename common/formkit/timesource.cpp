// SPDX-License-Identifier: MIT
#include "timesource.h"

#include <QThread>
#include <QTimer>
#include <chrono>

namespace formkit {

namespace {
class QtTimerDriver final : public TimerDriver {
public:
    explicit QtTimerDriver(std::function<void()> onTick)
    {
        // The default coarse timers may fire up to 5 % early; the games count ticks.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [tick = std::move(onTick)] { tick(); });
    }
    void start(int intervalMs) override { timer_.start(intervalMs); }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};
}  // namespace

std::unique_ptr<TimerDriver> QtTimeSource::makeTimer(std::function<void()> onTick)
{
    return std::make_unique<QtTimerDriver>(std::move(onTick));
}

void QtTimeSource::sleep(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

std::int64_t QtTimeSource::nowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace formkit
