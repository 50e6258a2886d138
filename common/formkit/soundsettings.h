// SPDX-License-Identifier: MIT
#pragma once
// The desktop's sound settings the bell follows: GNOME's, where GIO and its
// schema are there (other desktops that follow the freedesktop theme share
// them); otherwise the freedesktop theme with event sounds on. The build picks
// the source: soundsettings_gio.cpp or soundsettings_default.cpp.

#include <QByteArray>
#include <memory>

namespace formkit {

class SoundSettings {
public:
    SoundSettings();
    ~SoundSettings();
    SoundSettings(const SoundSettings&) = delete;
    SoundSettings& operator=(const SoundSettings&) = delete;

    /// Whether the desktop plays event sounds at all.
    bool eventSounds() const;
    /// The sound theme the bell is looked up in.
    QByteArray themeName() const;

private:
    struct Source;
    std::unique_ptr<Source> source_;
};

}  // namespace formkit
