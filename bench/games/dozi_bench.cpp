// SPDX-License-Identifier: MIT
// dozi under the bench: "between" as it opens (between games, no timer runs),
// "game" right after a click on スタート: the countdown and the three targets'
// jumps run for the 30 seconds of a game.

#include "support/gamebench.h"

#include "swatterwindow.h"

using Window = swatter::SwatterWindow;

int main(int argc, char** argv)
{
    return bench::runGame<Window>(argc, argv, QStringLiteral("dozi"),
                                  {
                                      {QStringLiteral("between"), [](Window&, auto ready) { ready(); }},
                                      {QStringLiteral("game"),
                                       [](Window& w, auto ready) {
                                           bench::click(w.Command1.widget());
                                           if (!w.Timer4.enabled())
                                               bench::report("error", QStringLiteral("the game did not start"));
                                           ready();
                                       }},
                                  });
}
