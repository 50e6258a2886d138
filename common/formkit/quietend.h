// SPDX-License-Identifier: MIT
#pragma once
// The program's way out on Wayland: Qt's Wayland platform left at rest before
// the application object goes, so that its reading threads end cleanly.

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

}  // namespace formkit
