// SPDX-License-Identifier: MIT
#include "timer.h"

#include "form.h"

#include <algorithm>

namespace formkit {

Timer::Timer(Form& form, const TimerSpec& settings)
    : driver_(form.time().makeTimer([this] {
          if (enabled_ && onTick)
              onTick();
      })),
      interval_(settings.interval),
      drawPaced_(settings.drawPaced)
{
    setEnabled(settings.enabled);
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    restart();
}

void Timer::setInterval(int ms)
{
    interval_ = ms;
    restart();
}

int Timer::tickEvery() const { return drawPaced_ ? std::max(interval_, kDrawPaceMs) : interval_; }

void Timer::restart()
{
    if (enabled_ && interval_ > 0)
        driver_->start(tickEvery());
    else
        driver_->stop();
}

}  // namespace formkit
