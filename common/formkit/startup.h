// SPDX-License-Identifier: MIT
#pragma once
// What a program says when the machine lacks what it needs to start: a display
// it can reach and draw on, the threads Qt makes, a font that draws Japanese.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QWidget;

namespace formkit {

class Services;

/// The platforms Qt will try, in order, from a -platform argument, else from
/// QT_QPA_PLATFORM, else the system's default ("xcb", or "wayland" first in a
/// Wayland session). Empty where the system has only one (Windows, macOS).
QStringList startPlatforms(int argc, char** argv, const QProcessEnvironment& env);

/// In words, the display those platforms cannot reach: the X display, the
/// Wayland socket, or a platform by name.
QString unreachableDisplay(const QStringList& platforms, int argc, char** argv, const QProcessEnvironment& env);

/// Guards the construction of the application object. Where Qt finds no display
/// it can reach it aborts the program; while a guard lives, the program instead
/// prints one line that names the display and exits with status 1. Qt's own
/// messages meanwhile are held back, and passed on as they were once the guard
/// is released.
class DisplayGuard {
public:
    DisplayGuard(const QString& programName, int argc, char** argv);
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
};

/// Why Qt cannot draw on the screen the application opened, in words that name its
/// colour depth; empty when it can. Qt's raster drawing has no format for depths
/// below 16 bits: windows would stay black, or a style's drawing crash.
QString undrawableScreen();

/// From now on, should Qt fail to make a thread (its D-Bus connection, the
/// accessibility bridge, the sound), the program prints one line that says so, with
/// the address-space limit where there is one, and ends with status 1 at once:
/// whatever waited on that thread would otherwise wait for ever. Memory that
/// runs out for a C++ allocation ends it alike, instead of an abort inside Qt.
void endWhenNoThreadCanBeMade(const QString& programName);


/// When there is a notice, says it on stderr now and in a message box over the
/// window once the event loop runs; the game plays on behind it.
void announceMissingFont(const QString& programName, Services& services, QWidget* window);

}  // namespace formkit
