// SPDX-License-Identifier: MIT
#pragma once
// Ways out on Wayland: Qt's Wayland platform left at rest before the
// application object goes, so that its reading threads end cleanly, and its
// frame-callback thread held still while a window goes.

#include <memory>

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

/// While one lives, on a Qt whose Wayland platform lets go of a frame callback
/// on two threads unlocked (Qt before 6.8): Qt's frame-callback thread handles
/// no compositor answer. Declare one around whatever hides or destroys a shown
/// window. Elsewhere, and where libwayland or the display cannot be reached, it
/// does nothing.
///
/// Qt 6.4 asks the compositor to say when each frame is shown and hears the
/// answer on its frame-callback thread, which lets go of the request there
/// (QWaylandWindow's callback listener) while hiding or destroying the window
/// lets go of it on the main thread (QWaylandWindow::reset()), neither under a
/// lock: when the answer comes as the window goes (a busy machine makes that
/// likely) the request is let go of twice, and libwayland aborts the program
/// ("wl_proxy_unref: Assertion `proxy->refcount > 0' failed") or the
/// compositor drops it ("not a valid new object id").
///
/// The hold takes a read of the connection (wl_display_prepare_read_queue on a
/// queue of its own) and keeps it: libwayland reads no event from the socket
/// while a read is taken and not given back, so no new answer reaches the
/// frame-callback thread. It then waits, at most kFrameHoldLimitMs, until that
/// thread has handled the answers it already had and sits in poll() or waits
/// inside wl_display_read_events for the read held here. An answer that comes
/// while the window goes is read after the hold, for a request already let go
/// of, and libwayland drops it. Should the main thread itself wait for a read
/// while it holds one (a round trip), the read is given back after
/// kFrameHoldReleaseMs from a thread of the hold's own, and Qt goes on as it
/// would have without.
class FrameHold {
public:
    FrameHold();
    ~FrameHold();
    FrameHold(const FrameHold&) = delete;
    FrameHold& operator=(const FrameHold&) = delete;
    /// Whether this hold keeps a read (false where it is not needed or cannot be had).
    bool holding() const { return held_ != nullptr; }

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

/// The longest a FrameHold waits for the frame-callback thread to come to rest.
inline constexpr int kFrameHoldLimitMs = 1000;
/// After this long a FrameHold gives its read back by itself.
inline constexpr int kFrameHoldReleaseMs = 3000;

}  // namespace formkit
