// SPDX-License-Identifier: MIT
#pragma once
// The timer of the window tables: a control without a surface that ticks on
// its window's time source (timesource.h), so tests drive it by hand. Here
// too the pace of timers that only animate what is drawn, and their rest while
// nobody can see the window.

#include "timesource.h"

#include <functional>
#include <memory>

namespace formkit {

class Form;

/// The pace of a timer that only changes what is drawn: at most one tick a screen
/// refresh (a little over one refresh of a 60 Hz screen), so that every tick is seen.
constexpr int kDrawPaceMs = 17;

struct TimerSpec {
    int interval = 0;  ///< milliseconds
    bool enabled = false;
    /// For a timer that only animates what is drawn: an interval shorter than
    /// kDrawPaceMs ticks every kDrawPaceMs, and no tick comes while the window is
    /// minimised or not exposed (iconified, hidden); it goes on one interval after
    /// the window shows again. Timers that pace the game keep their interval and tick on.
    bool drawPaced = false;
};

/// A timer on its window's time source: the first tick one interval after
/// it is enabled, then one per interval, none once it is disabled.
class Timer {
public:
    Timer(Form& form, const TimerSpec& settings);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    bool enabled() const { return enabled_; }
    /// Enabling an enabled timer changes nothing; disabling stops it.
    void setEnabled(bool enabled);
    int interval() const { return interval_; }
    /// The time between two ticks as they come: the interval, or kDrawPaceMs for a
    /// draw-paced timer whose interval is shorter.
    int tickEvery() const;
    /// Whether its ticks are coming: enabled, and for a draw-paced timer, its window in sight.
    bool ticking() const;

    std::function<void()> onTick;

private:
    class Sight;
    void restart();
    std::unique_ptr<TimerDriver> driver_;
    std::unique_ptr<Sight> sight_;  ///< draw-paced timers only
    int interval_;
    bool drawPaced_;
    bool enabled_ = false;
};

}  // namespace formkit
