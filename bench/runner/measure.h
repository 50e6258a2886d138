// SPDX-License-Identifier: MIT
#pragma once
// The measurements: start-up against the baseline, timers and idle in parallel,
// and the CPU of each busy state, one at a time.

#include "catalogue.h"
#include "launch.h"

#include <map>
#include <string>
#include <vector>

namespace runner {

struct Setup {
    std::string binDir;
    std::string logDir;
    std::string runtimeDir;  ///< XDG_RUNTIME_DIR of the programs
    int runs = 20;  ///< start-ups of each program, alternating with the baseline
    int warmups = 5;
    int timerSeconds = 30;
    int idleSeconds = 10;
    int settleSeconds = 35;  ///< before counting idle wake-ups: past the caret's blinking and Qt's pixmap cache check
    int cpuSeconds = 30;
    /// Start-ups and CPU states run on these; timers and idle programs go where they go.
    Processors cpus;

    /// bench_NAME in binDir, or NAME itself when it is a path.
    std::string program(const std::string& name) const
    {
        return name.find('/') != std::string::npos ? name : binDir + "/bench_" + name;
    }
    std::string log(const std::string& what) const { return logDir + "/" + what + ".log"; }
    /// The environment of a measured program: nothing from ours but HOME.
    std::vector<std::string> env(const Platform& p, const std::string& display) const;
};

/// One program's start-ups in a series: entry i of every program of a series
/// comes from the same round, so they can be set side by side.
struct Starts {
    std::vector<double> frameMs, exitMs, rssMiB;
    /// The program's own time stamps ("at_..." reports), ms after the fork, in the order first seen.
    std::vector<std::pair<std::string, std::vector<double>>> marksMs;
};

/// Several programs started in turn (A B C A B C ...), the same number of times each.
struct Rounds {
    std::vector<std::string> programs;
    std::vector<Starts> starts;  ///< one per program, rounds in which every program started cleanly
    int failures = 0;  ///< rounds left out because a program failed
};

struct StartupSeries {
    std::string game;
    std::string platform;
    Starts bare, baseline, played;  ///< bench_bare, bench_baseline and the game, in turn
    int failures = 0;
};

struct TimerResult {
    std::string platform;
    int interval = 0;
    std::map<std::string, long long> values;  ///< as bench_timers reports them
    bool ok = false;
};

struct IdleResult {
    std::string game, state, platform;
    double wakeLimit = 0;  ///< as the catalogue gives it
    long long settleWakeups = 0;  ///< from the window being up to the start of the count
    double wakeupsPerSecond = 0;
    double cpuPercent = 0;
    bool ok = false;
    std::string problem;
};

struct CpuResult {
    std::string game, state, platform;
    double programPercent = 0;
    double serverPercent = 0;  ///< the private Xvfb; 0 offscreen
    double barePercent = 0;  ///< bench_bare drawing the same, and its own Xvfb, over the same seconds
    std::string bareState;
    double seconds = 0;
    double peakMiB = 0;
    double target = 0;  ///< times the bare program
    bool ok = false;
    std::string note;  ///< what the driver reported, or what went wrong
};

/// Starts the programs in turn, after warm-up rounds, one X server for the whole series.
Rounds measureRounds(const Setup& s, const std::vector<std::string>& programs, const Platform& p,
                     const std::string& rawLog);
/// The game between bench_bare and bench_baseline.
StartupSeries measureStartup(const Setup& s, const Game& g, const Platform& p);
/// Timers of every interval on both platforms, alongside the idle games.
void measureTimersAndIdle(const Setup& s, const std::vector<const Game*>& games, std::vector<TimerResult>& timers,
                          std::vector<IdleResult>& idle);
CpuResult measureCpu(const Setup& s, const Game& g, const BusyState& state, const Platform& p);

}  // namespace runner
