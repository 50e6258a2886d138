// SPDX-License-Identifier: MIT
// Built without GIO: the freedesktop theme, with event sounds on.
#include "soundsettings.h"

namespace formkit {

struct SoundSettings::Source {};

SoundSettings::SoundSettings() = default;
SoundSettings::~SoundSettings() = default;

bool SoundSettings::eventSounds() const { return true; }

QByteArray SoundSettings::themeName() const { return QByteArrayLiteral("freedesktop"); }

}  // namespace formkit
