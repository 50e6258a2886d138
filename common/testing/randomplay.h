// SPDX-License-Identifier: MIT
#pragma once
// Random play: a seeded list of player actions, replayed on a fresh game with
// the game's invariants checked after every action. A failing list is shrunk
// to the shortest one that still fails, so it can be replayed as a test.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace formkit::testing {

/// One player action; what the fields mean is the business of its kind.
struct Action {
    int kind = 0;
    int a = 0;
    int b = 0;
    int c = 0;
    QString text;
};

/// A random play's draws from its generator: pick(n) is a whole number from 0 to n - 1,
/// pick.index(list) a place in a list and pick.from(list) one of its items.
class Pick {
public:
    explicit Pick(std::mt19937_64& random) : random_(random) {}
    int operator()(int n) const { return int(random_() % std::uint64_t(n)); }
    template <class T, std::size_t N>
    int index(const T (&)[N]) const
    {
        return (*this)(int(N));
    }
    template <class T, std::size_t N>
    const T& from(const T (&items)[N]) const
    {
        return items[index(items)];
    }

private:
    std::mt19937_64& random_;
};

/// Replays actions on a fresh game; returns the first broken invariant, with the
/// index of the action after which it broke, or nothing when all held.
struct Failure {
    std::size_t step = 0;
    QString what;
};
using Replay = std::function<std::optional<Failure>(const std::vector<Action>&)>;

/// Removes actions while the replay still fails (delta debugging), keeping the
/// list a failing one. The result fails the same replay.
std::vector<Action> shrink(std::vector<Action> failing, const Replay& replay);

/// The actions as lines a test can be written from.
QString describe(const std::vector<Action>& actions, const std::function<QString(const Action&)>& name);

/// Seeds and length of the random play runs: the normal suite uses a few
/// thousand actions; GAMES_SOAK_ACTIONS and GAMES_SOAK_SEED make a long soak.
struct PlayPlan {
    std::vector<std::uint64_t> seeds;
    int actions = 0;
};
PlayPlan playPlan(std::vector<std::uint64_t> defaultSeeds, int defaultActions);

/// Generates, replays and, on failure, shrinks; returns a report of the failure
/// (seed, message, shortest failing action list) or an empty string.
QString randomPlay(std::uint64_t seed, int count, const std::function<Action(std::mt19937_64&)>& generate,
                   const Replay& replay, const std::function<QString(const Action&)>& name);

/// The normal suite's random play: four seeds of a few thousand actions each, or
/// the soak the environment asks for (playPlan). Prints each seed before it runs,
/// so a crash still names it; returns the first failure's report or an empty string.
QString randomPlaySeeds(const std::function<Action(std::mt19937_64&)>& generate, const Replay& replay,
                        const std::function<QString(const Action&)>& name);

}  // namespace formkit::testing
