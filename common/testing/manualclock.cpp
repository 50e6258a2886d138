// SPDX-License-Identifier: MIT
#include "manualclock.h"

#include <algorithm>

namespace formkit::testing {

class ManualClock::Driver final : public TimerDriver {
public:
    Driver(ManualClock& owner, std::function<void()> onTick) : clock(&owner), tick(std::move(onTick))
    {
        owner.timers_.push_back(this);
    }
    ~Driver() override
    {
        if (clock)
            std::erase(clock->timers_, this);
    }
    void start(int intervalMs) override
    {
        interval = intervalMs;
        due = clock->now_ + intervalMs;
        order = clock->sequence_++;
        active = true;
    }
    void stop() override { active = false; }

    ManualClock* clock;
    std::function<void()> tick;
    int interval = 0;
    std::int64_t due = 0;
    std::uint64_t order = 0;  // equal due times fire in the order they were scheduled
    bool active = false;
    bool speech = false;  // paces speech: not one of the game's timers
};

ManualClock::~ManualClock()
{
    for (Driver* d : timers_)
        d->clock = nullptr;
}

std::unique_ptr<TimerDriver> ManualClock::makeTimer(std::function<void()> onTick)
{
    return std::make_unique<Driver>(*this, std::move(onTick));
}

std::unique_ptr<TimerDriver> ManualClock::makeSpeechTimer(std::function<void()> onTick)
{
    auto driver = std::make_unique<Driver>(*this, std::move(onTick));
    driver->speech = true;
    return driver;
}

void ManualClock::sleep(int ms)
{
    now_ += ms;
    slept_ += ms;
}

int ManualClock::running() const
{
    return int(std::count_if(timers_.begin(), timers_.end(), [](const Driver* d) { return d->active && !d->speech; }));
}

ManualClock::Driver* ManualClock::nextDue(std::int64_t until) const
{
    Driver* next = nullptr;
    for (Driver* d : timers_) {
        if (!d->active || d->interval <= 0 || d->due > until)
            continue;
        if (!next || d->due < next->due || (d->due == next->due && d->order < next->order))
            next = d;
    }
    return next;
}

void ManualClock::advance(std::int64_t ms)
{
    const std::int64_t until = now_ + ms;
    while (Driver* d = nextDue(std::max(until, now_))) {
        now_ = std::max(now_, d->due);
        // The next due time is set before the tick, as Qt does; a timer that fell
        // behind (a pause) fires once and then keeps time from now.
        d->due += d->interval;
        if (d->due <= now_)
            d->due = now_ + d->interval;
        d->order = sequence_++;
        if (!d->speech)
            ++ticks_;
        d->tick();
    }
    now_ = std::max(now_, until);
}

}  // namespace formkit::testing
