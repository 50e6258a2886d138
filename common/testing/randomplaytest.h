// SPDX-License-Identifier: MIT
#pragma once
// What every game's random play shares: the actions of any player (clicks, keys,
// input method text, resizes, time, a restart), a fresh game replayed under its
// rules, and the test that runs the normal suite's seeds (or the soak the
// environment asks for). A game's play adds only its own actions and its rules.

#include "gametest.h"
#include "randomplay.h"

#include <QClipboard>
#include <memory>

namespace formkit::testing {

/// The actions every game's play may make, beside the game's own kinds (which count from 0).
enum PlayerAction {
    ClickPoint = 1000,  ///< a click at a point (a, b) of the window
    ClickNear,  ///< a click at the offset (b, c) px from the middle of the play's control a
    Key,  ///< the key a with the modifiers b, pressed and released (an auto-repeat when c is 1)
    HeldKey,  ///< the key a with the modifiers b held down for c presses
    Commit,  ///< the text committed by an input method into the focused box
    Compose,  ///< the text composed in the focused box; the next action ends it (cancelled when a is 1)
    Resize,  ///< a resize of the window to a x b
    Minimize,  ///< the window minimised (a is 1) or shown again (a is 0)
    Draw,  ///< a pause in which the window draws itself
    Advance,  ///< a ms of time
    Restart,  ///< the player closes the program and starts it again
};
/// The line of one of those in a report.
QString playerActionName(const Action& action);

/// A click near one of the play's nearControls (there are `controls` of them): up to
/// 40 px beside its middle, and 1 / downShare of that below or above it.
Action clickNearOne(const Pick& pick, int controls, int downShare);
/// One of the keys, pressed once.
template <std::size_t N>
Action pressOne(const Pick& pick, const KeyPress (&keys)[N])
{
    const KeyPress& key = pick.from(keys);
    return {Key, key.key, int(key.modifiers)};
}
/// One of the keys, held down for 2 to presses + 1 presses.
template <std::size_t N>
Action holdOne(const Pick& pick, const KeyPress (&keys)[N], int presses)
{
    const KeyPress& key = pick.from(keys);
    return {HeldKey, key.key, int(key.modifiers), 2 + pick(presses)};
}

/// Does the actions every play shares on a game's window, on the game's clock.
class Player {
public:
    Player(Form& window, ManualClock& clock) : window_(window), clock_(clock) {}
    /// The controls ClickNear aims at, by its index.
    std::vector<const Control*> nearControls;
    /// Runs before each key the player presses (what a game's rules must know of the moment before).
    std::function<void()> beforeKey;
    /// What the input method does with its open composition before an action: a commit
    /// takes its place; time, a resize or a draw leave it open; anything else ends it.
    void before(const Action& action, bool commits);
    /// Does one of the shared actions (and ends the test program on any other: the game does its own).
    void act(const Action& action);
    /// Ends the open composition, if any, committing or cancelling it as it was opened.
    void endComposition() { composition_.end(focused()); }
    /// The window's focused widget, or the window when none has the focus.
    QWidget* focused() const;

private:
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    Form& window_;
    ManualClock& clock_;
    OpenComposition composition_;
};

/// A game's window under random play: the game's fixture with the player of the shared actions.
template <class Window>
struct PlayedGame : GameFixture<Window> {
    Player player{this->w, this->rt.clock};
};

/// Replays actions on a fresh Game (a PlayedGame whose act() does the game's own kinds),
/// watched by a Checker of its rules (made with the game; check(action) names the first
/// broken rule after each action; expect(action), where it has one, runs before it).
/// Restart, and any action other than time once the program has ended itself, starts
/// both again; a Game's commits(action) says which of its own actions commit text.
template <class Game, class Checker>
std::optional<Failure> replayGame(const std::vector<Action>& actions)
{
    // The clipboard outlives a run: start each one from an empty one.
    QGuiApplication::clipboard()->clear();
    auto game = std::make_unique<Game>();
    auto checker = std::make_unique<Checker>(*game);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const Action& a = actions[i];
        if (a.kind == Restart || (game->rt.services.ends > 0 && a.kind != Advance)) {
            checker.reset();
            game = std::make_unique<Game>();
            checker = std::make_unique<Checker>(*game);
        }
        if (a.kind != Restart) {
            if constexpr (requires { checker->expect(a); })
                checker->expect(a);
            bool commits = a.kind == Commit;
            if constexpr (requires { game->commits(a); })
                commits = commits || game->commits(a);
            game->player.before(a, commits);
            if (a.kind >= ClickPoint)
                game->player.act(a);
            else
                game->act(a);
        }
        if (auto broken = checker->check(a))
            return Failure{i, *broken};
    }
    return std::nullopt;
}

class RandomPlayTest : public QObject {
    Q_OBJECT
public:
    using Generate = std::function<Action(std::mt19937_64&)>;
    using Name = std::function<QString(const Action&)>;
    /// name names the game's own kinds; the shared ones are named here.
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
/// generate, replayed on a fresh Game under its Checker (replayGame) and named in a report by name.
#define FORMKIT_RANDOM_PLAY_MAIN(ProgramName, Game, Checker, generate, name)                                           \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        return formkit::testing::runWindowTest(argc, argv, QStringLiteral(#ProgramName), [] {                          \
            return std::make_unique<formkit::testing::RandomPlayTest>(                                                 \
                generate, formkit::testing::replayGame<Game, Checker>, name);                                          \
        });                                                                                                            \
    }
