// SPDX-License-Identifier: MIT
#pragma once
// Where a game's windows go on a desktop that offers two window systems.

#include <QProcessEnvironment>
#include <QString>

namespace formkit {

/// The platform list a game starts Qt with when the player chose none (no
/// -platform argument, no QT_QPA_PLATFORM), or empty to leave Qt its own
/// choice. On GNOME's Wayland session with XWayland there ("xcb;wayland"):
/// mutter frames an X11 window itself, honours its missing maximise box,
/// centres a message box on its window and places the input method's
/// candidates under the text box, none of which Qt 6.4 on Wayland does there.
/// Wayland stays the fallback should XWayland not answer.
QString platformForDesktop(int argc, char** argv, const QProcessEnvironment& env);

/// Puts platformForDesktop's choice, if any, in QT_QPA_PLATFORM for Qt to read.
void choosePlatform(int argc, char** argv);

}  // namespace formkit
