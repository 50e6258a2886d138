// SPDX-License-Identifier: MIT
#pragma once
// Qt's settings, from the environment and the command line, that would make no
// window or one no screen can hold: checked before Qt reads them, and where the
// window has been built.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QWidget;

namespace formkit {

/// The largest scale factor taken from QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS
/// or (as its ratio to 96) QT_FONT_DPI: beyond it no window of the games fits
/// on any screen there is.
inline constexpr double kLargestScale = 16.0;

/// For each of Qt's scale and DPI variables that holds what Qt cannot draw at
/// (not a number, 0, negative, not finite, above kLargestScale), the line that
/// says it is ignored; the variable is then to be unset before Qt starts.
struct UnusableSetting {
    QByteArray variable;
    QString line;
};
std::vector<UnusableSetting> unusableScaleSettings(const QString& programName, const QProcessEnvironment& env);

/// Says each unusable scale setting in one line and unsets it. Call before the
/// application object is made, while the program has one thread.
void ignoreUnusableScaleSettings(const QString& programName);

/// The platforms Qt has a plugin for, by the names -platform takes, found in
/// its plugin folders (the ones the environment or -platformpluginpath add too).
QStringList availablePlatforms(int argc, char** argv, const QProcessEnvironment& env);

/// Why the game cannot start on the platforms it is told to use, in words that
/// name them; empty when it can. A platform Qt has no plugin for ends Qt's
/// start with a message about the display; linuxfb, eglfs and the like abort
/// without a framebuffer or draw no text, and minimal draws nothing.
QString unusablePlatform(const QStringList& platforms, const QStringList& available);

/// The main thread's stack: fontconfig, reading the fonts as Qt starts,
/// overflows a stack limit below a few hundred KiB (ulimit -s). Raises a smaller
/// soft limit as far as the hard one allows (new threads get as much); returns
/// the line to end with when that is still too small.
std::optional<QString> stackTooSmall(const QString& programName);

/// The line to end with where the address space (ulimit -v) is too small for
/// a game to start and play: libraries then crash on allocations that fail.
std::optional<QString> addressSpaceTooSmall(const QString& programName);

/// Under an address-space limit (ulimit -v), keeps malloc from reserving an
/// arena of 64 MiB for every thread.
void fitMallocToAddressLimit();

/// What run() checks before Qt starts: the stack, the scale settings (the
/// unusable ones ignored), the platforms. The status to end with, with its line
/// said, or nothing when Qt may start.
std::optional<int> checkBeforeQt(const QString& programName, int argc, char** argv);

/// Where scale settings were given and the window at that scale is larger than
/// the screen's free space, says so in one line and starts the program afresh
/// without them (argv as the program got it). Returns only when it fits, or
/// when no setting of Qt's can be taken away.
void fitWindowToScreen(const QString& programName, const QWidget& window, char** originalArgv);

}  // namespace formkit
