// SPDX-License-Identifier: MIT
// roded under the bench: "waiting" as it opens (no timer runs, the box waits for
// the start word), "play" with the four rows moving. In "play" a player commits
// the start word, then types the word of every row that is about to reach the
// end line, so no row misses and all four keep moving; each match makes that
// row faster, as in a real game.

#include "support/gamebench.h"

#include "typingwindow.h"

#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <memory>

using Window = typing::TypingWindow;

namespace {
// Types a row's word once its right edge has passed this share of the end line.
constexpr double kTypeAt = 0.9;

void playAlong(Window& w)
{
    auto words = std::make_shared<int>(0);
    auto tick = w.Timer1.onTick;
    // After each tick the player looks at the rows, as a player watches the screen;
    // the word is typed as a separate input event, after the tick.
    w.Timer1.onTick = [&w, tick, words] {
        tick();
        const int endLine = w.Picture1.width();
        for (auto& row : w.Label1) {
            if (row.left() + row.width() < kTypeAt * endLine || row.caption().isEmpty())
                continue;
            const QString word = row.caption();
            QTimer::singleShot(0, &w, [&w, word, words] {
                bench::commitText(w.Text1.lineEdit(), word);
                ++*words;
                const int fastest = *std::max_element(w.rowSpeed().begin(), w.rowSpeed().end());
                bench::report("note", QStringLiteral("%1 words typed, fastest row %2 twips a tick, %3 lives left")
                                          .arg(*words)
                                          .arg(fastest)
                                          .arg(w.lifeCount()));
            });
            break;
        }
    };
}
}  // namespace

int main(int argc, char** argv)
{
    return bench::runGame<Window>(argc, argv, QStringLiteral("roded"),
                                  {
                                      {QStringLiteral("waiting"), [](Window&, auto ready) { ready(); }},
                                      {QStringLiteral("play"),
                                       [](Window& w, auto ready) {
                                           bench::commitText(w.Text1.lineEdit(), QStringLiteral("スタート"));
                                           if (!w.Timer1.enabled())
                                               bench::report("error",
                                                             QStringLiteral("the start word did not start the game"));
                                           playAlong(w);
                                           ready();
                                       }},
                                  });
}
