#pragma once
// Start-up shared by the four programs.

#include "form.h"

#include <QApplication>

namespace formkit {

/// Names the program, maps the gothic face to an installed font and makes it
/// the default for Qt's own widgets (message boxes, menus).
void initialise(const QString& programName);

/// Runs one game: its main window on Qt's event loop and the real services.
template <class MainWindow>
int run(int argc, char** argv, const QString& programName)
{
    QApplication app(argc, argv);
    initialise(programName);
    QtTimeSource time;
    QtServices services;
    MainWindow window(Runtime{time, services});
    window.show();
    return app.exec();
}

}  // namespace formkit
