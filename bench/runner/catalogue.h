// SPDX-License-Identifier: MIT
#pragma once
// What the runner measures: the games, their busiest and idle states, the
// timer intervals they use, and the targets.

#include <string>
#include <vector>

namespace runner {

struct BusyState {
    std::string name;  ///< the bench program's state
    std::string label;  ///< as the table shows it
    std::string bare;  ///< the state of bench_bare that draws the same with Qt alone, measured beside it
};

struct IdleState {
    std::string name;  ///< the bench program's state
    std::string label;  ///< as the table shows it
    bool minimised = false;  ///< minimised by a window manager (openbox under Xvfb)
    double wakeLimit = 0;  ///< wake-ups a second at most, and no CPU; < 0: no target (an animation on screen)
};

struct Game {
    std::string name;
    std::vector<BusyState> busy;
    std::vector<IdleState> idle;  ///< states with no timer of the game's enabled, and its animation out of sight
};

/// Beside dido's title on screen: a bare Qt label recoloured at the same pace (bench_bare).
inline const IdleState kBareRecolour = {"recolour", "a bare Qt label recoloured every 17 ms", false, -1};

inline const std::vector<Game>& games()
{
    static const std::vector<Game> all = {
        {"Pelkora", {{"spin", "three reels spinning", "reels"}}, {{"ready", "ready"}}},
        {"roded", {{"play", "four rows moving", "rows"}}, {{"waiting", "waiting for the start word"}}},
        {"dozi", {{"game", "during a game", "jumps"}}, {{"between", "between games"}}},
        {"dido",
         {{"title", "title screen (colour animation)", "recolour"}, {"showing", "showing phase", "steps"}},
         {{"title", "title screen on screen (colour animation)", false, -1},
          {"title-minimised", "title screen, minimised", true, 2}}},
    };
    return all;
}

/// Every interval a game's timers use, in milliseconds.
inline const std::vector<int> kIntervals = {1, 10, 65, 800, 1000, 1200};

struct Platform {
    std::string name;  ///< QT_QPA_PLATFORM
    std::string label;
    bool xvfb;
};
inline const std::vector<Platform> kPlatforms = {{"xcb", "Xvfb", true}, {"offscreen", "offscreen", false}};

constexpr double kStartupRatio = 1.10;  ///< first frame and whole run, times the bare Qt window
constexpr double kMemoryRatio = 1.05;  ///< peak memory at start-up, times the bare Qt window
/// CPU of a busy state, program and X server together, times the bare Qt program
/// drawing the same (bench_bare's state) measured beside it at the same time.
constexpr double kCpuRatio = 1.5;
constexpr double kDriftLimit = 0.001;  ///< for intervals of 10 ms and longer
constexpr double kEarlyLimitMs = 1.0;  ///< no tick earlier than this before it is due

}  // namespace runner
