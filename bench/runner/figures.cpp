// SPDX-License-Identifier: MIT
#include "figures.h"

#include "report.h"
#include "stats.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace runner {

namespace {
std::string percentOver(double ratio) { return fixed((ratio - 1.0) * 100.0, 1) + " %"; }

struct Verdicts {
    std::vector<std::string> missed;
    int met = 0;
    /// Marks a cell "ok" or "MISS" and remembers each miss with its gap.
    std::string check(bool ok, const std::string& what)
    {
        if (ok) {
            ++met;
            return "ok";
        }
        missed.push_back(what);
        return "MISS";
    }
};

std::string ms3(long long us) { return fixed(double(us) / 1000.0, 3); }
}  // namespace

std::string Figures::render(const std::string& machine, const std::string& date, const std::string& command,
                            const Setup& s) const
{
    std::ostringstream out;
    Verdicts v;
    out << "Machine: " << machine << "  \nDate: " << date << "  \nCommand: `" << command << "`\n\n";
    for (const auto& line : skipped)
        out << "- " << line << "\n";
    if (!skipped.empty())
        out << "\n";

    // ---------------------------------------------------------------- start-up
    out << "### Start-up and peak memory (median of " << s.runs
        << " runs each, in turn with the bare Qt window and the baseline)\n\n";
    Table startTable({"program", "platform", "first frame ms", "bare ms", "× bare", "× baseline", "whole run ms",
                      "bare ms", "× bare", "× baseline", "peak RSS MiB", "bare MiB", "× bare", "× baseline",
                      "target ≤ " + fixed(kStartupRatio, 2) + " ×, memory ≤ " + fixed(kMemoryRatio, 2) + " × bare"});
    // Each run against the bare run of the same round: what else the machine is
    // doing changes slowly, and cancels out of the ratio of neighbours.
    using Field = std::vector<double> Starts::*;
    auto cells = [](const Starts& x, const Starts& bare, const Starts* baseline, Field field) {
        std::vector<std::string> c = {fixed(median(x.*field), 1), fixed(median(bare.*field), 1),
                                      fixed(medianRatio(x.*field, bare.*field), 2)};
        c.push_back(baseline ? fixed(medianRatio(x.*field, baseline->*field), 2) : "–");
        return c;
    };
    const Field fields[] = {&Starts::frameMs, &Starts::exitMs, &Starts::rssMiB};
    // The baseline of every series of a platform together: what our start-up adds before any game window.
    for (const Platform& p : kPlatforms) {
        Starts bare, baseline;
        for (const StartupSeries& r : startup) {
            if (r.platform != p.label)
                continue;
            for (Field f : fields) {
                (bare.*f).insert((bare.*f).end(), (r.bare.*f).begin(), (r.bare.*f).end());
                (baseline.*f).insert((baseline.*f).end(), (r.baseline.*f).begin(), (r.baseline.*f).end());
            }
        }
        if (baseline.frameMs.empty())
            continue;
        std::vector<std::string> row = {"baseline", p.label};
        for (Field f : fields)
            for (auto& c : cells(baseline, bare, nullptr, f))
                row.push_back(c);
        row.push_back("(no target)");
        startTable.add(row);
    }
    for (const StartupSeries& r : startup) {
        if (r.played.frameMs.empty()) {
            startTable.add({r.game, r.platform, "failed"});
            v.missed.push_back(r.game + " start-up, " + r.platform + ": no run succeeded");
            continue;
        }
        std::string verdict;
        auto check = [&](const char* what, Field f, double limit) {
            const double ratio = medianRatio(r.played.*f, r.bare.*f);
            const bool ok = ratio <= limit;
            v.check(ok, r.game + " " + what + ", " + r.platform + ": " + fixed(ratio, 2) + " × the bare window (" +
                            percentOver(ratio) + " over it, target " + fixed(limit, 2) + ")");
            if (!ok)
                verdict += (verdict.empty() ? "" : ", ") + std::string(what);
        };
        check("first frame", &Starts::frameMs, kStartupRatio);
        check("whole run", &Starts::exitMs, kStartupRatio);
        check("peak memory", &Starts::rssMiB, kMemoryRatio);
        std::vector<std::string> row = {r.game, r.platform};
        for (Field f : fields)
            for (auto& c : cells(r.played, r.bare, &r.baseline, f))
                row.push_back(c);
        row.push_back((verdict.empty() ? "ok" : "MISS: " + verdict) +
                      (r.failures ? " (" + std::to_string(r.failures) + " failed rounds)" : ""));
        startTable.add(row);
    }
    out << startTable.markdown() << "\n"
        << "× bare, × baseline: the median of the ratios of each run to the run of bench_bare, or of "
           "bench_baseline, in the same round (bare, baseline, game, then again).\n\n";

    // ---------------------------------------------------------------- timers
    out << "### Timer accuracy (formkit's time source, precise timers, " << s.timerSeconds
        << " s each, all at once)\n\n";
    Table timerTable({"interval ms", "platform", "ticks", "mean period ms", "p99 gap ms", "longest gap ms",
                      "shortest gap ms", "earliest tick ms", "drift", "target"});
    for (const TimerResult& t : timers) {
        const std::string name = std::to_string(t.interval) + " ms timer, " + t.platform;
        if (!t.ok) {
            timerTable.add({std::to_string(t.interval), t.platform, "failed"});
            v.missed.push_back(name + ": the measurement failed");
            continue;
        }
        const auto& x = t.values;
        const double drift = 1.0 + double(x.at("drift_ppm")) / 1e6;
        const double earliestMs = double(x.at("earliest_us")) / 1000.0;
        const bool early = earliestMs < -kEarlyLimitMs;
        const bool drifts = t.interval >= 10 && std::abs(drift - 1.0) > kDriftLimit;
        std::string gap;
        if (early)
            gap = "a tick " + fixed(-earliestMs, 3) + " ms early";
        if (drifts)
            gap += (gap.empty() ? "" : ", ") + std::string("drift ") + fixed((drift - 1.0) * 100.0, 3) + " %";
        const std::string target = v.check(!early && !drifts, name + ": " + gap);
        timerTable.add({std::to_string(t.interval), t.platform, std::to_string(x.at("ticks")), ms3(x.at("mean_us")),
                        ms3(x.at("p99_us")), ms3(x.at("max_us")), ms3(x.at("min_us")), fixed(earliestMs, 3),
                        fixed(drift, 5) + (t.interval < 10 ? " (no target)" : ""), target});
    }
    out << timerTable.markdown() << "\n"
        << "Earliest tick: the least of (tick time − due time), the k-th tick being due k intervals after the start; "
           "a negative value is early. Drift: time to the last tick over ticks × interval.\n\n";

    // ---------------------------------------------------------------- CPU
    out << "### CPU of the busiest states (" << s.cpuSeconds
        << " s each, one at a time, beside the bare Qt program drawing the same, % of one core)\n\n";
    Table cpuTable({"game", "state", "platform", "program %", "X server %", "together %", "bare drawing the same %",
                    "× bare", "target", "verdict", "peak RSS MiB", "note"});
    for (const CpuResult& c : cpu) {
        const double total = c.programPercent + c.serverPercent;
        const std::string name = c.game + " " + c.state + ", " + c.platform;
        const std::string target = "≤ " + fixed(c.target, 2) + " ×";
        if (!c.ok) {
            cpuTable.add({c.game, c.state, c.platform, "failed", "", "", "", "", target, "MISS", "", c.note});
            v.missed.push_back(name + ": " + c.note);
            continue;
        }
        // CPU time is counted in steps of 10 ms: a bare program below one step is taken as one.
        const double floor = std::max(c.barePercent, 1.0 / c.seconds);
        const double ratio = total / floor;
        const std::string verdict =
            v.check(ratio <= c.target, name + ": " + fixed(ratio, 2) + " × the bare program drawing the same (" +
                                           fixed(total, 2) + " % against " + fixed(c.barePercent, 2) +
                                           " % of a core), target " + fixed(c.target, 2) + " ×");
        cpuTable.add({c.game, c.state, c.platform, fixed(c.programPercent, 2),
                      c.platform == "offscreen" ? "–" : fixed(c.serverPercent, 2), fixed(total, 2),
                      fixed(c.barePercent, 2) + " (" + c.bareState + ")", fixed(ratio, 2), target, verdict,
                      fixed(c.peakMiB, 1), c.note});
    }
    out << cpuTable.markdown() << "\n"
        << "Bare drawing the same: bench_bare in the named state, with its own X server on processors of its own, "
           "over the same seconds (program and X server together). × bare: together over that.\n\n";

    // ---------------------------------------------------------------- idle
    out << "### Idle, no timer of the game enabled (counted over " << s.idleSeconds << " s, from "
        << s.settleSeconds << " s after the window is up)\n\n";
    Table idleTable({"game", "state", "platform", "wake-ups in the first " + std::to_string(s.settleSeconds) + " s",
                     "then wake-ups/s", "CPU %", "target", "verdict", "note"});
    for (const IdleResult& i : idle) {
        const std::string name = i.game + " " + i.state + ", " + i.platform;
        const std::string target = i.wakeLimit < 0  ? "(no target)"
                                   : i.wakeLimit == 0 ? "0, no CPU"
                                                      : "≤ " + fixed(i.wakeLimit, 0) + "/s, no CPU";
        if (!i.ok) {
            idleTable.add({i.game, i.state, i.platform, "", "failed", "", target, "MISS", i.problem});
            v.missed.push_back(name + ": " + i.problem);
            continue;
        }
        std::string verdict = "–";
        if (i.wakeLimit >= 0) {
            const bool ok = i.wakeupsPerSecond <= i.wakeLimit && i.cpuPercent == 0;
            verdict = v.check(ok, name + ": " + fixed(i.wakeupsPerSecond, 1) + " wake-ups/s, " +
                                      fixed(i.cpuPercent, 2) + " % CPU");
        }
        idleTable.add({i.game, i.state, i.platform, std::to_string(i.settleWakeups), fixed(i.wakeupsPerSecond, 1),
                       fixed(i.cpuPercent, 2), target, verdict, ""});
    }
    out << idleTable.markdown() << "\n"
        << "Wake-ups: context switches of all the program's threads; CPU time in steps of 10 ms.\n\n";

    // ---------------------------------------------------------------- summary
    out << "### Targets\n\n" << v.met << " met, " << v.missed.size() << " missed.\n";
    for (const auto& m : v.missed)
        out << "- missed: " << m << "\n";
    return out.str();
}

}  // namespace runner
