// SPDX-License-Identifier: MIT
// roded under the bench: "waiting" as it opens (no timer runs, the box waits for
// the start word), "play" with the four rows moving. In "play" a player commits
// the start word, then types the word of every row that is about to reach the
// end line, so no row misses and all four keep moving; each match makes that
// row faster, as in a real game.

#include "support/gamebench.h"

#include "typingwindow.h"

#include "formkit/announcer.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <memory>

using Window = typing::TypingWindow;

namespace {
// Types a row's word once its right edge has passed this share of the end line.
constexpr double kTypeAt = 0.9;

// Counts what the game hands to a screen reader: every notification shown (Qt
// before 6.8), and how long Debian's voice takes to say them, by the game's own
// estimate.
class SpeechCount final : public QObject {
public:
    using QObject::QObject;
    int phrases = 0;
    qint64 ms = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<formkit::AnnouncementBox*>(watched)) {
                ++phrases;
                ms += formkit::speakingMs(box->accessibleName());
            }
        }
        return false;
    }
};

void playAlong(Window& w)
{
    auto* speech = new SpeechCount(&w);
    qApp->installEventFilter(speech);
    auto words = std::make_shared<int>(0);
    auto tick = w.Timer1.onTick;
    // After each tick the player looks at the rows, as a player watches the screen;
    // the word is typed as a separate input event, after the tick.
    w.Timer1.onTick = [&w, tick, words, speech] {
        tick();
        const int endLine = w.Picture1.width();
        for (auto& row : w.Label1) {
            if (row.left() + row.width() < kTypeAt * endLine || row.caption().isEmpty())
                continue;
            const QString word = row.caption();
            QTimer::singleShot(0, &w, [&w, word, words, speech] {
                bench::commitText(w.Text1.lineEdit(), word);
                ++*words;
                const int fastest = *std::max_element(w.rowSpeed().begin(), w.rowSpeed().end());
                bench::report("note", QStringLiteral("%1 words typed, fastest row %2 twips a tick, %3 lives left, "
                                                     "%4 phrases said (%5 ms of speech) at %6 ms")
                                          .arg(*words)
                                          .arg(fastest)
                                          .arg(w.lifeCount())
                                          .arg(speech->phrases)
                                          .arg(speech->ms)
                                          .arg(QDateTime::currentMSecsSinceEpoch()));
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
