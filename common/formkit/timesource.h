// SPDX-License-Identifier: MIT
#pragma once
// Time as a service: every timer and the blocking pause of a window go
// through the time source it was given, so tests can drive time by hand.
// The timer control that windows hold is built on it in timer.h.

#include <functional>
#include <memory>

namespace formkit {

/// One timer of a time source: ticks every interval while started.
class TimerDriver {
public:
    virtual ~TimerDriver() = default;
    /// (Re)starts the timer: the first tick one interval from now.
    virtual void start(int intervalMs) = 0;
    /// No tick after this until the next start.
    virtual void stop() = 0;
};

class TimeSource {
public:
    virtual ~TimeSource() = default;
    /// A new stopped timer that calls onTick at each tick.
    virtual std::unique_ptr<TimerDriver> makeTimer(std::function<void()> onTick) = 0;
    /// Blocks the thread: no event and no tick is handled meanwhile.
    virtual void sleep(int ms) = 0;
};

/// Qt's event loop with precise timers; the pause blocks the GUI thread.
class QtTimeSource final : public TimeSource {
public:
    std::unique_ptr<TimerDriver> makeTimer(std::function<void()> onTick) override;
    void sleep(int ms) override;
};

}  // namespace formkit
