// SPDX-License-Identifier: MIT
#pragma once
// The beep the games ring: the desktop's "bell" event sound, played off the
// window's thread so that a beep never holds up a repaint, a tick or the next
// input. Where no event sound can be played it rings the window system's bell.

#include <QObject>
#include <chrono>
#include <functional>

namespace formkit {

class EventBell {
public:
    /// The time the sound thread waits by before it asks a sound server that
    /// failed again; the steady clock unless given (the tests pass their own).
    using Clock = std::function<std::chrono::milliseconds()>;

    explicit EventBell(Clock clock = {});
    ~EventBell();
    EventBell(const EventBell&) = delete;
    EventBell& operator=(const EventBell&) = delete;

    /// Asks for one bell and returns at once. The beeps of one handler ring as
    /// one bell, handed to the sound thread once the handler has returned.
    void ring();

    /// What the sound thread has done so far: the bells it has handled and how
    /// often it has tried to open the sound server (its tests read them).
    int bellsHandled() const;
    int openAttempts() const;

private:
    struct Worker;
    // Started on the first ring; may outlive this object (see the destructor).
    [[maybe_unused]] Worker* worker_ = nullptr;
    [[maybe_unused]] bool handOverQueued_ = false;
    [[maybe_unused]] bool toldNoThread_ = false;
    QObject handOverContext_;  // the queued hand-over dies with the bell
    [[maybe_unused]] Clock clock_;
};

}  // namespace formkit
