// SPDX-License-Identifier: MIT
#pragma once
// A time source for tests: time moves only when the test advances it.

#include "formkit/timesource.h"

#include <cstdint>
#include <vector>

namespace formkit::testing {

class ManualClock final : public TimeSource {
public:
    ~ManualClock() override;

    std::unique_ptr<TimerDriver> makeTimer(std::function<void()> onTick) override;
    /// Fires in time order with the others; left out of ticks() and running().
    std::unique_ptr<TimerDriver> makeSpeechTimer(std::function<void()> onTick) override;
    /// Moves the clock without firing anything, as a blocked thread would.
    void sleep(int ms) override;

    /// Moves the clock on by ms, firing each tick that falls due, in time order,
    /// one at a time. A timer that fell due during a pause ticks once, at once.
    void advance(std::int64_t ms);

    std::int64_t now() const { return now_; }
    std::int64_t nowMs() const override { return now_; }
    /// Milliseconds the pauses have taken so far.
    std::int64_t slept() const { return slept_; }
    /// Ticks fired so far, of every timer of the game.
    std::int64_t ticks() const { return ticks_; }
    /// Started timers of the game.
    int running() const;

private:
    class Driver;
    friend class Driver;
    Driver* nextDue(std::int64_t until) const;

    std::vector<Driver*> timers_;
    std::int64_t now_ = 0;
    std::int64_t slept_ = 0;
    std::int64_t ticks_ = 0;
    std::uint64_t sequence_ = 0;
};

}  // namespace formkit::testing
