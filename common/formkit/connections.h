// SPDX-License-Identifier: MIT
#pragma once
// The connections a game makes before its window shows (the display, the
// session bus, the accessibility bus), each first tried here with a bound: a
// server that accepts and never answers would hold Qt's start up for ever.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

namespace formkit {

/// How long a server may take to answer the first words of its protocol.
inline constexpr std::chrono::milliseconds kAnswerWithin{3000};

/// What a server at a local socket address did with the first words of its
/// protocol: answered them, stayed silent past the bound, or could not be
/// reached at all (then Qt says so in its own way).
enum class Answer { Answered, Silent, Unreachable };

/// The X server of a DISPLAY such as ":1" or "unix:1.0", asked for its set-up
/// (the answer may be a refusal). Unreachable as well for a display on another
/// host, which is left to Qt.
Answer xServerAnswers(const QString& display, std::chrono::milliseconds within = kAnswerWithin);

/// A Wayland compositor at its socket path, asked for a round trip.
Answer waylandAnswers(const QString& socketPath, std::chrono::milliseconds within = kAnswerWithin);

/// A D-Bus bus at an address such as "unix:path=/run/user/1000/bus" (the first
/// unix entry of a list), asked to authenticate; with `a11yAddress`, the
/// session bus is then asked for the accessibility bus's address (found only
/// where the bus already serves it, never started for this).
Answer busAnswers(const QByteArray& address, std::chrono::milliseconds within = kAnswerWithin,
                  QByteArray* a11yAddress = nullptr);

/// Tries each connection Qt will make before the window shows. A display that
/// does not answer ends the start: the line to say and status 1. A bus that
/// does not answer is said in one line and left out (the game starts without
/// the screen reader's bridge).
std::optional<int> boundConnections(const QString& programName, int argc, char** argv);

}  // namespace formkit
