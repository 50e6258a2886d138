// SPDX-License-Identifier: MIT
#include "randomplay.h"

#include <QtGlobal>

namespace formkit::testing {

// Seeded lists of actions are generated, replayed through a callback and, on failure, cut down to
// a short list for a report. randomPlaySeeds takes seeds and length from playPlan and hands each
// seed to randomPlay, stopping at the first report. Shrinking goes by the replay's answers alone,
// so a replay must give the same result each time it gets the same list.
std::vector<Action> shrink(std::vector<Action> failing, const Replay& replay)
{
    // Cut everything after the failing step, then try removing ever smaller chunks.
    if (const auto f = replay(failing))
        failing.resize(f->step + 1);
    std::size_t chunk = std::max<std::size_t>(1, failing.size() / 2);
    while (chunk >= 1 && failing.size() > 1) {
        bool removed = false;
        for (std::size_t start = 0; start < failing.size();) {
            std::vector<Action> candidate(failing.begin(), failing.begin() + std::ptrdiff_t(start));
            // The last chunk may be short: with 5 actions, chunk 2 and start 4, end is 5, not 6.
            const std::size_t end = std::min(failing.size(), start + chunk);
            candidate.insert(candidate.end(), failing.begin() + std::ptrdiff_t(end), failing.end());
            // An empty candidate counts as passing without a replay, so a non-empty list never
            // shrinks to nothing.
            if (const auto f = candidate.empty() ? std::nullopt : replay(candidate)) {
                candidate.resize(f->step + 1);
                // start stays where it is, because the actions after the removed chunk have moved
                // into its place.
                failing = std::move(candidate);
                removed = true;
            } else {
                start += chunk;
            }
        }
        // A size is tried again until a whole pass removes nothing, then halved: 10 actions that
        // all matter are tried in chunks of 5, 2 and 1.
        if (!removed) {
            if (chunk == 1)
                break;
            chunk /= 2;
        }
    }
    return failing;
}

QString describe(const std::vector<Action>& actions, const std::function<QString(const Action&)>& name)
{
    QStringList lines;
    for (std::size_t i = 0; i < actions.size(); ++i)
        lines << QStringLiteral("  %1. %2").arg(i + 1).arg(name(actions[i]));
    return lines.join(u'\n');
}

PlayPlan playPlan(std::vector<std::uint64_t> defaultSeeds, int defaultActions)
{
    PlayPlan plan{std::move(defaultSeeds), defaultActions};
    bool ok = false;
    const int soak = qEnvironmentVariableIntValue("GAMES_SOAK_ACTIONS", &ok);
    if (ok && soak > 0)
        plan.actions = soak;
    // A seed given here replaces the whole default list, so a single play is run.
    const QByteArray seed = qgetenv("GAMES_SOAK_SEED");
    if (!seed.isEmpty())
        plan.seeds = {seed.toULongLong()};
    return plan;
}

QString randomPlay(std::uint64_t seed, int count, const std::function<Action(std::mt19937_64&)>& generate,
                   const Replay& replay, const std::function<QString(const Action&)>& name)
{
    std::mt19937_64 random(seed);
    std::vector<Action> actions;
    actions.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        actions.push_back(generate(random));
    const auto failure = replay(actions);
    if (!failure)
        return {};
    const std::vector<Action> shortest = shrink(actions, replay);
    // The shorter list may break another invariant than the full one did, so the report gives both
    // messages.
    const auto again = replay(shortest);
    return QStringLiteral("seed %1: after action %2: %3\nshortest failing list (%4 actions): %5\n%6")
        .arg(seed)
        .arg(failure->step + 1)
        .arg(failure->what)
        .arg(shortest.size())
        .arg(again ? again->what : QStringLiteral("(no longer fails)"))
        .arg(describe(shortest, name));
}

QString randomPlaySeeds(const std::function<Action(std::mt19937_64&)>& generate, const Replay& replay,
                        const std::function<QString(const Action&)>& name)
{
    const PlayPlan plan = playPlan({1, 2, 3, 20261222}, 3000);
    for (const std::uint64_t seed : plan.seeds) {
        qInfo("seed %llu, %d actions", static_cast<unsigned long long>(seed), plan.actions);
        const QString report = randomPlay(seed, plan.actions, generate, replay, name);
        if (!report.isEmpty())
            return report;
    }
    return {};
}

}  // namespace formkit::testing
