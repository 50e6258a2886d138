// SPDX-License-Identifier: MIT
// dido under the bench: "title" as it opens, with the title's 1 ms colour
// animation; "title-minimised" the same window minimised, its title at rest;
// "showing" after the player types level 99 into the box and presses
// S: an arrow a second is added for 103 seconds before the row is hidden.

#include "support/gamebench.h"

#include "arrowwindow.h"

#include <QGuiApplication>
#include <QTimer>
#include <memory>

using Window = arrows::ArrowWindow;

int main(int argc, char** argv)
{
    return bench::runGame<Window>(
        argc, argv, QStringLiteral("dido"),
        {
            {QStringLiteral("title"),
             [](Window& w, auto ready) {
                 if (!w.Timer3.enabled())
                     bench::report("error", QStringLiteral("the title does not animate"));
                 ready();
             }},
            {QStringLiteral("title-minimised"),
             [](Window& w, auto ready) {
                 // Minimised once the window manager has framed the window (asked
                 // before it manages the screen, it would never hear of it); ready
                 // once the title has come to rest.
                 const bool waitForFrame = QGuiApplication::platformName() == QLatin1String("xcb");
                 auto* poll = new QTimer(&w);
                 auto minimised = std::make_shared<bool>(false);
                 auto waited = std::make_shared<int>(0);
                 QObject::connect(poll, &QTimer::timeout, &w, [&w, poll, minimised, waited, waitForFrame, ready] {
                     if (!*minimised && (!waitForFrame || w.frameKnown())) {
                         *minimised = true;
                         w.showMinimized();
                     } else if (*minimised && !w.Timer3.ticking()) {
                         poll->deleteLater();
                         ready();
                     } else if (++*waited == 400) {
                         poll->deleteLater();
                         bench::report("error", *minimised ? QStringLiteral("the minimised title "
                                                                            "still animates")
                                                           : QStringLiteral("no window manager "
                                                                            "framed the window"));
                     }
                 });
                 poll->start(50);
             }},
            {QStringLiteral("showing"),
             [](Window& w, auto ready) {
                 bench::pressKey(w, Qt::Key_Backspace);
                 bench::pressKey(w, Qt::Key_9, QStringLiteral("9"));
                 bench::pressKey(w, Qt::Key_9, QStringLiteral("9"));
                 bench::pressKey(w, Qt::Key_S, QStringLiteral("s"));
                 if (!w.Timer1.enabled() || w.lv.caption() != QLatin1String("99"))
                     bench::report("error", QStringLiteral("S did not start a game at level 99"));
                 ready();
             }},
        });
}
