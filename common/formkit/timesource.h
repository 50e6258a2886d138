// SPDX-License-Identifier: MIT
#pragma once
// Time as a service: every timer and the blocking pause of a window go
// through the time source it was given, so tests can drive time by hand.
// The timer control that windows hold is built on it in timer.h.

#include <cstdint>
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
    /// A timer that only paces what is said to a screen reader (PacedSpeech): no part
    /// of the game, so a test's count of the game's timers leaves it out.
    virtual std::unique_ptr<TimerDriver> makeSpeechTimer(std::function<void()> onTick)
    {
        return makeTimer(std::move(onTick));
    }
    /// Blocks the thread: no event and no tick is handled meanwhile.
    virtual void sleep(int ms) = 0;
    /// Milliseconds from some fixed moment; never goes back.
    virtual std::int64_t nowMs() const = 0;
};

/// Qt's event loop with precise timers; the pause blocks the GUI thread.
class QtTimeSource final : public TimeSource {
public:
    std::unique_ptr<TimerDriver> makeTimer(std::function<void()> onTick) override;
    void sleep(int ms) override;
    std::int64_t nowMs() const override;
};

}  // namespace formkit
