// SPDX-License-Identifier: MIT
#pragma once
// Start-up shared by the programs.

#include "announcer.h"
#include "caret.h"
#include "connections.h"
#include "firstframe.h"
#include "form.h"
#include "options.h"
#include "quietend.h"
#include "qtsettings.h"
#include "platform.h"
#include "startup.h"

#include <QApplication>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

class QLocale;
class QTranslator;

namespace formkit {

/// Names the program, maps the gothic face to an installed font and makes it
/// the default for Qt's own widgets (message boxes, menus), and gives those
/// widgets the system's language.
void initialise(const QString& programName);

/// Lays every window out left to right, whatever the language or -reverse says.
void keepLeftToRight();

/// Installs Qt's own translations (the message box's button, the text box's
/// context menu) for a language. The games' own texts never pass through them.
/// Returns the translator, owned by the application, or nullptr when Qt has no
/// translation for that language.
QTranslator* installQtTranslations(const QLocale& language);

/// A game's desktop id, shared by its menu entry, icon and metadata: the
/// prefix and the program's name in lower case.
QString applicationId(const QString& programName);

/// Ties the program's windows to its menu entry: the window icon from the
/// program's resources and the desktop file name (the Wayland app id).
/// Given the main window, the icon is set once that window's first frame is
/// out: on X11 handing the icon to the window system takes as long as
/// building a window, and nothing needs it before the window is up.
void setDesktopIdentity(const QString& programName, QWidget* mainWindow = nullptr);

/// Runs one game: its main window on Qt's event loop and the real services.
/// beforeShow, when given, gets the window once it is built, just before it is
/// first shown (the benchmarks attach their probe there).
template <class MainWindow>
int run(int argc, char** argv, const QString& programName, const std::function<void(MainWindow&)>& beforeShow = {})
{
    // --help, --version and unknown options are answered before Qt sees a display.
    if (const auto status = handleCommandLine(programName, argc, argv))
        return *status;
    // On GNOME's Wayland session the windows go to XWayland unless the player chose
    // (before the checks below, which try the platform Qt will use).
    choosePlatform(argc, argv);
    // A stack, scale settings or a platform Qt cannot start with: said before Qt sees them.
    if (const auto status = checkBeforeQt(programName, argc, argv))
        return *status;
    // A display or bus that accepts and never answers: bounded, never a wait for ever.
    if (const auto status = boundConnections(programName, argc, argv))
        return *status;
    const std::vector<char*> originalArgv(argv, argv + argc + 1);  // Qt takes its options out of argv
    // Qt unable to make a thread: one line and status 1, never a wait for ever.
    endWhenNoThreadCanBeMade(programName);
    // A screen reader started after the game finds it.
    stayInReachOfLaterReaders();
    std::optional<QApplication> app;
    {
        // No display to reach: one line that names it, and status 1.
        const DisplayGuard guard(programName, argc, argv);
        app.emplace(argc, argv);
    }
    // Goes after the window and the services, just before the application.
    const QuietEnd quietEnd;
    // A screen Qt cannot draw on: the same, naming its depth.
    if (const QString why = undrawableScreen(); !why.isEmpty()) {
        std::fputs(QStringLiteral("%1: cannot open a window: %2\n").arg(programName, why).toLocal8Bit().constData(),
                   stderr);
        return 1;
    }
    initialise(programName);
    QtTimeSource time;
    QtServices services;
    CaretRest caret(time);
    MainWindow window(Runtime{time, services});
    fitWindowToScreen(programName, window, const_cast<char**>(originalArgv.data()));
    setDesktopIdentity(programName, &window);
    if (beforeShow)
        beforeShow(window);
    window.show();
    // The check lays a sample out in a face of its own: after the window is up.
    afterFirstFrame(window, [&programName, &services, &window] { announceMissingFont(programName, services, &window); });
    return app->exec();
}

}  // namespace formkit
