// SPDX-License-Identifier: MIT
#pragma once
// Which engine ibus is typing with, asked of the ibus daemon.

#include <QString>

namespace formkit {

/// The name of ibus's global engine ("mozc-jp", "xkb:us::eng"), asked of the
/// daemon the program's input method talks to (IBUS_ADDRESS, else the address
/// ibus wrote for this display); empty when there is no answer within
/// timeoutMs or the build has no D-Bus.
QString ibusGlobalEngine(int timeoutMs = 300);

}  // namespace formkit
