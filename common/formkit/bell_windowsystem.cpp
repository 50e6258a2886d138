// SPDX-License-Identifier: MIT
// The bell where the build has no libcanberra: the window system's own bell.
#include "bell.h"

#include <QApplication>

namespace formkit {

struct EventBell::Worker {};

EventBell::EventBell(Clock clock) : clock_(std::move(clock)) {}
EventBell::~EventBell() = default;

void EventBell::ring() { QApplication::beep(); }

int EventBell::bellsHandled() const { return 0; }

int EventBell::openAttempts() const { return 0; }

}  // namespace formkit
