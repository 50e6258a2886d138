// SPDX-License-Identifier: MIT
// dido under the bench: "title" as it opens, with the title's 1 ms colour
// animation; "showing" after the player types level 99 into the box and presses
// S: an arrow a second is added for 103 seconds before the row is hidden.

#include "support/gamebench.h"

#include "arrows/arrowwindow.h"

using Window = arrows::ArrowWindow;

int main(int argc, char** argv)
{
    return bench::runGame<Window>(argc, argv, QStringLiteral("dido"),
                                  {
                                      {QStringLiteral("title"),
                                       [](Window& w, auto ready) {
                                           if (!w.Timer3.enabled())
                                               bench::report("error", QStringLiteral("the title does not animate"));
                                           ready();
                                       }},
                                      {QStringLiteral("showing"),
                                       [](Window& w, auto ready) {
                                           bench::pressKey(w, Qt::Key_Backspace);
                                           bench::pressKey(w, Qt::Key_9, QStringLiteral("9"));
                                           bench::pressKey(w, Qt::Key_9, QStringLiteral("9"));
                                           bench::pressKey(w, Qt::Key_S, QStringLiteral("s"));
                                           if (!w.Timer1.enabled() || w.lv.caption() != QLatin1String("99"))
                                               bench::report("error",
                                                             QStringLiteral("S did not start a game at level 99"));
                                           ready();
                                       }},
                                  });
}
