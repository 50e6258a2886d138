// SPDX-License-Identifier: MIT
#pragma once
// The test every game's random play runs: its invariants hold through the normal
// suite's seeds (or the soak the environment asks for).

#include "gametest.h"
#include "randomplay.h"

namespace formkit::testing {

/// What every game's random play does to its window, beside the game's own kinds of
/// action (which count from 0): a click at a point of the window (a, b), a resize to
/// a x b, a pause in which the window draws itself, and time passing (a ms).
enum WindowAction { ClickPoint = 1000, Resize, Draw, Advance };
/// Does one of those to the window, on the game's clock (and ends the test program on
/// any other action: the game's play does its own kinds).
void actOnWindow(QWidget& window, ManualClock& clock, const Action& action);
/// The line of one of those in a report.
QString windowActionName(const Action& action);

class RandomPlayTest : public QObject {
    Q_OBJECT
public:
    using Generate = std::function<Action(std::mt19937_64&)>;
    using Name = std::function<QString(const Action&)>;
    RandomPlayTest(Generate generate, Replay replay, Name name);

private slots:
    void invariantsHoldThroughRandomPlay();

private:
    Generate generate_;
    Replay replay_;
    Name name_;
};

}  // namespace formkit::testing

/// main() for a game's random play, as FORMKIT_TEST_MAIN: the play's actions are made by
/// generate, replayed on a fresh game by replay and named in a report by name.
#define FORMKIT_RANDOM_PLAY_MAIN(ProgramName, generate, replay, name)                                                  \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        return formkit::testing::runWindowTest(argc, argv, QStringLiteral(#ProgramName), [] {                          \
            return std::make_unique<formkit::testing::RandomPlayTest>(generate, replay, name);                         \
        });                                                                                                            \
    }
