// SPDX-License-Identifier: MIT
#pragma once
// Work that the window's first frame does not need, done once that frame is out.

#include <functional>

class QWidget;

namespace formkit {

/// Runs then once the first frame of the window is out: queued from the
/// window's first paint event, so that it runs once that repaint has been
/// flushed to the window system. Once the frame is out, it runs at the event
/// loop's next turn. A window that is never drawn (one that starts minimised,
/// a platform that never exposes it) runs it a second after the first such
/// call all the same. Calls run in the order they were made.
void afterFirstFrame(QWidget& window, std::function<void()> then);

}  // namespace formkit
