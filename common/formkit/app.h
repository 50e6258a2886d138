// SPDX-License-Identifier: MIT
#pragma once
// Start-up shared by the programs.

#include "caret.h"
#include "form.h"
#include "options.h"
#include "platform.h"
#include "startup.h"

#include <QApplication>
#include <cstdio>
#include <functional>
#include <optional>

class QLocale;
class QTranslator;

namespace formkit {

/// Names the program, maps the gothic face to an installed font and makes it
/// the default for Qt's own widgets (message boxes, menus), and gives those
/// widgets the system's language.
void initialise(const QString& programName);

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
    // Qt unable to make a thread: one line and status 1, never a wait for ever.
    endWhenNoThreadCanBeMade(programName);
    // On GNOME's Wayland session the windows go to XWayland unless the player chose.
    choosePlatform(argc, argv);
    std::optional<QApplication> app;
    {
        // No display to reach: one line that names it, and status 1.
        const DisplayGuard guard(programName, argc, argv);
        app.emplace(argc, argv);
    }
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
    setDesktopIdentity(programName, &window);
    if (beforeShow)
        beforeShow(window);
    window.show();
    announceMissingFont(programName, services, &window);
    return app->exec();
}

}  // namespace formkit
