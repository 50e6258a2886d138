// SPDX-License-Identifier: MIT
#pragma once
// Ways out on Wayland: Qt's Wayland platform left at rest before the
// application object goes, so that its reading threads end cleanly, and a
// window's last frame answered before the window goes.

class QWidget;

namespace formkit {

/// Lives from just after the application object is made until just before it
/// goes (declare it right after the application). On Qt's Wayland platform its
/// destructor hands out the events still pending and waits, at most
/// kQuietEndLimitMs, until each of the platform's reading threads sits in
/// poll(), where the application's end wakes and ends it. Elsewhere it does
/// nothing.
///
/// Qt 6.4's Wayland platform reads the connection on two threads of its own:
/// one for the window system's events (handed a read by the main thread each
/// time the main thread has handled what it read) and one for frame callbacks.
/// When the application ends after the main thread has handed the first one
/// its read but before that thread has come to poll() (on a busy machine it
/// waits for a processor), it leaves without giving the read back, and the
/// second then waits inside libwayland for that read for ever: the program
/// hangs on its way out, after all its work is done.
class QuietEnd {
public:
    QuietEnd() = default;
    ~QuietEnd();
    QuietEnd(const QuietEnd&) = delete;
    QuietEnd& operator=(const QuietEnd&) = delete;
};

/// The longest a QuietEnd waits for the Wayland threads; past it the program
/// ends as it would have without.
inline constexpr int kQuietEndLimitMs = 2000;

/// On Qt's Wayland platform, before a shown window is hidden or destroyed: waits,
/// at most kFrameDoneLimitMs, until the compositor has answered the window's
/// last frame. Elsewhere, or for a window not shown, it returns at once.
///
/// Qt 6.4 asks the compositor to say when each frame is shown and hears the
/// answer on its frame-callback thread, which lets go of the request there
/// while hiding the window lets go of it on the main thread, unlocked: when the
/// answer comes as the window goes (a busy machine makes that likely) the
/// request is let go of twice, and libwayland aborts the program
/// ("wl_proxy_unref: Assertion `proxy->refcount > 0' failed") or the
/// compositor drops it ("not a valid new object id"). After the answer, Qt
/// hands the window its next update; that update is the sign waited for here,
/// and it is taken, so that no new frame is drawn before the window goes.
void awaitFrameDone(QWidget& window);

/// The longest awaitFrameDone waits; past it the window goes as it would have without.
inline constexpr int kFrameDoneLimitMs = 1000;

}  // namespace formkit
