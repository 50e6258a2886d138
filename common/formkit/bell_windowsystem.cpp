// SPDX-License-Identifier: MIT
// The bell where the build has no libcanberra: the window system's own bell.
#include "bell.h"

#include <QApplication>

namespace formkit {

struct EventBell::Worker {};

EventBell::EventBell() = default;
EventBell::~EventBell() = default;

void EventBell::ring() { QApplication::beep(); }

}  // namespace formkit
