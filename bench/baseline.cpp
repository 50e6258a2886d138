// SPDX-License-Identifier: MIT
// The floor of our stack: a bare Qt Widgets window with one label of Japanese
// text in the games' gothic face, started the way the games start.

#include "support/probe.h"

#include "formkit/app.h"
#include "formkit/look.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    formkit::initialise(QStringLiteral("baseline"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("baseline"));
    QLabel label(QStringLiteral("日本語のラベル"), &window);
    label.setFont(formkit::gothic(15.75));
    label.move(16, 16);
    window.resize(320, 120);
    // No state to drive: "state idle" only reports that the window is up.
    bench::Probe probe(window, {{QStringLiteral("idle"), [](auto ready) { ready(); }}});
    window.show();
    return app.exec();
}
