// SPDX-License-Identifier: MIT
// Pelkora under the bench: "ready" as it opens (no timer runs), "spin" with the
// three reels spinning after a click on スタート.

#include "support/gamebench.h"

#include "slotwindow.h"

using Window = slot::SlotWindow;

int main(int argc, char** argv)
{
    return bench::runGame<Window>(argc, argv, QStringLiteral("Pelkora"),
                                  {
                                      {QStringLiteral("ready"), [](Window&, auto ready) { ready(); }},
                                      {QStringLiteral("spin"),
                                       [](Window& w, auto ready) {
                                           bench::click(w.Command4.widget());
                                           if (!w.Timer1.enabled() || !w.Timer2.enabled() || !w.Timer3.enabled())
                                               bench::report("error", QStringLiteral("the reels did not start"));
                                           ready();
                                       }},
                                  });
}
