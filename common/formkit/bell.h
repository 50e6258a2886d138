// SPDX-License-Identifier: MIT
#pragma once
// The beep the games ring: the desktop's "bell" event sound, played off the
// window's thread so that a beep never holds up a repaint, a tick or the next
// input. Where no event sound can be played it rings the window system's bell.

#include <QObject>

namespace formkit {

class EventBell {
public:
    EventBell();
    ~EventBell();
    EventBell(const EventBell&) = delete;
    EventBell& operator=(const EventBell&) = delete;

    /// Asks for one bell and returns at once. The beeps of one handler ring as
    /// one bell, handed to the sound thread once the handler has returned.
    void ring();

private:
    struct Worker;
    // Started on the first ring; may outlive this object (see the destructor).
    [[maybe_unused]] Worker* worker_ = nullptr;
    [[maybe_unused]] bool handOverQueued_ = false;
    QObject handOverContext_;  // the queued hand-over dies with the bell
};

}  // namespace formkit
