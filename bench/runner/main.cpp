// SPDX-License-Identifier: MIT
// Runs every benchmark of the games that are built and prints one set of
// tables; with --readme, also writes them into bench/README.md.
//   bench_runner --bin DIR [--readme FILE] [--machine TEXT]
//                [--command TEXT] [--runs N] [--seconds CPU,TIMER,IDLE]
//                [--only startup|timers-idle|cpu]
//   bench_runner --bin DIR --compare A,B,... [--platform xcb|offscreen] [--runs N]
//       start-up of any programs in turn (bench_A in DIR, or a path), each set
//       against the first: for a closer look at what a change costs.

#include "figures.h"
#include "measure.h"
#include "report.h"
#include "stats.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

using namespace runner;
namespace fs = std::filesystem;

namespace {
// parse fills this from the command line and main completes setup with the folders and processors,
// so setup is usable only after both. An empty string or list means the option was not given: an
// empty only selects every part, an empty compare the full benchmark.
struct Options {
    Setup setup;
    std::string readme;
    std::string machine;
    std::string command;
    std::string only;  ///< startup, timers-idle or cpu: one part alone, to look into it
    std::vector<std::string> compare;
    std::string platform = "xcb";
};

// Exit status 2 marks a wrong command line, while a run that fails gives 1. Since it never
// returns, callers need no error path of their own after it.
[[noreturn]] void usage()
{
    std::cerr << "usage: bench_runner --bin DIR [--readme FILE] [--machine TEXT] [--command TEXT]\n"
                 "                    [--runs N] [--seconds CPU,TIMER,IDLE] [--only startup|timers-idle|cpu]\n"
                 "       bench_runner --bin DIR --compare A,B,... [--platform xcb|offscreen] [--runs N]\n";
    std::exit(2);
}

// Arguments are read as pairs of name and value. An unknown name ends in usage(), as does
// --seconds with fewer than three numbers. A repeated option overwrites the earlier value, but a
// repeated --compare appends to the list.
Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so a name in last place is refused here and the ++i below
        // stays inside argv.
        if (i + 1 >= argc)
            usage();
        const std::string value = argv[++i];
        if (arg == "--bin")
            o.setup.binDir = value;
        else if (arg == "--readme")
            o.readme = value;
        else if (arg == "--machine")
            o.machine = value;
        else if (arg == "--command")
            o.command = value;
        else if (arg == "--only")
            o.only = value;
        else if (arg == "--compare")
            for (size_t at = 0; at <= value.size();) {
                // Without a further comma find gives npos, which min turns into the length, so the
                // last piece runs to the end and at passes the size, ending the loop. "a,b" finds
                // 1, then 3, and stops at 4. "a," yields "a" and an empty name.
                const size_t comma = std::min(value.find(',', at), value.size());
                o.compare.push_back(value.substr(at, comma - at));
                at = comma + 1;
            }
        else if (arg == "--platform")
            o.platform = value;
        else if (arg == "--runs")
            o.setup.runs = std::stoi(value);
        else if (arg == "--seconds" && std::sscanf(value.c_str(), "%d,%d,%d", &o.setup.cpuSeconds,
                                                   &o.setup.timerSeconds, &o.setup.idleSeconds) == 3)
            continue;
        else
            usage();
    }
    if (o.setup.binDir.empty())
        usage();
    return o;
}

// Medians of each program and the median ratio of each to the first in the same round.
int compare(const Setup& s, const std::vector<std::string>& programs, const std::string& platform)
{
    const Platform* p = nullptr;
    for (const Platform& known : kPlatforms)
        if (known.name == platform)
            p = &known;
    if (!p)
        usage();
    // Checked before anything is started, because one program that cannot run would make every
    // round fail for all of them.
    for (const std::string& program : programs)
        if (!fs::exists(s.program(program))) {
            std::cerr << "bench_runner: no " << s.program(program) << "\n";
            return 1;
        }
    // The result holds one Starts per program in the order given, so k indexes both lists below.
    // front() needs at least one program, which main ensures by calling this only with a non-empty
    // list.
    const Rounds r = measureRounds(s, programs, *p, s.logDir + "/compare.tsv");
    Table t({"program", "first frame ms", "×", "whole run ms", "×", "peak RSS MiB", "×"});
    const Starts& first = r.starts.front();
    for (size_t k = 0; k < programs.size(); ++k) {
        // A kept round adds an entry to every program, so if one has no frame times none has, and
        // the table stays at its headers.
        const Starts& x = r.starts[k];
        if (x.frameMs.empty())
            break;
        // The ratio is formed round by round before the median is taken, so a slow round weighs on
        // both sides: 100 and 200 ms against 110 and 220 ms gives 1.100. The first program against
        // itself gives 1.000.
        t.add({programs[k], fixed(median(x.frameMs), 2), fixed(medianRatio(x.frameMs, first.frameMs), 3),
               fixed(median(x.exitMs), 2), fixed(medianRatio(x.exitMs, first.exitMs), 3), fixed(median(x.rssMiB), 2),
               fixed(medianRatio(x.rssMiB, first.rssMiB), 3)});
    }
    std::cout << p->label << ", " << r.starts.front().frameMs.size() << " rounds (" << r.failures << " failed)\n"
              << t.markdown();
    // The programs' own time stamps: program (its first code), built (just before show), paint (first paint event).
    std::cout << "\nmedian ms after the fork:\n";
    // This also runs when no round was kept; fixed() then prints the missing median as a dash.
    for (size_t k = 0; k < programs.size(); ++k) {
        std::cout << programs[k] << ":";
        for (const auto& [name, values] : r.starts[k].marksMs)
            std::cout << "  " << name << " " << fixed(median(values), 2);
        std::cout << "  frame " << fixed(median(r.starts[k].frameMs), 2) << "\n";
    }
    std::cerr << "bench: logs of the programs in " << s.logDir << "\n";
    // Some failed rounds still count as success; only a run without a single complete round gives
    // 1.
    return r.starts.front().frameMs.empty() ? 1 : 0;
}

std::string today()
{
    char buf[32];
    const std::time_t t = std::time(nullptr);
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", std::localtime(&t));
    return buf;
}
}  // namespace

int main(int argc, char** argv)
{
    Options o = parse(argc, argv);
    Setup& s = o.setup;
    // A folder of its own, made anew: never one that a name in the shared folder leads to.
    std::string folder = (fs::temp_directory_path() / "bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so folder must be a writable string and holds the real
    // name only after this call.
    if (!mkdtemp(folder.data())) {
        std::perror("bench_runner: no folder of its own for logs");
        return 1;
    }
    const fs::path work = folder;
    fs::create_directories(work / "runtime");
    // XDG_RUNTIME_DIR has to be accessible to its owner alone; replace sets exactly those
    // permissions whatever the umask was.
    fs::permissions(work / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    s.logDir = (work / "logs").string();
    s.runtimeDir = (work / "runtime").string();
    fs::create_directories(s.logDir);
    s.cpus = pickProcessors();
    // Passing an error code keeps remove_all from throwing on a file system error, so a failed
    // clean-up does not spoil a finished run.
    std::error_code ignored;
    if (!o.compare.empty()) {
        const int status = compare(s, o.compare, o.platform);
        fs::remove_all(work / "runtime", ignored);
        return status;
    }
    // Every game's start-up is measured in turn with bare and baseline, so these are required,
    // whereas a missing game is only listed as skipped.
    if (!fs::exists(s.program("bare")) || !fs::exists(s.program("baseline")) || !fs::exists(s.program("timers"))) {
        std::cerr << "bench_runner: no bench_bare, bench_baseline or bench_timers in " << s.binDir << "\n";
        return 1;
    }

    Figures f;
    // These point into the list that games() returns, which must outlive them.
    std::vector<const Game*> measured;
    for (const Game& g : games()) {
        if (fs::exists(s.program(g.name)))
            measured.push_back(&g);
        else
            f.skipped.push_back(g.name + ": not measured, its bench program was not built (see the build output)");
    }

    // Progress goes to stderr, so stdout carries just the tables and can be redirected.
    auto step = [](const std::string& what) { std::cerr << "bench: " << what << std::endl; };
    auto part = [&o](const char* name) { return o.only.empty() || o.only == name; };
    for (const Platform& p : kPlatforms)
        for (const Game* g : measured) {
            // The answer does not depend on the game, so break drops all games of this platform;
            // the outer loop goes on and does the same for the next.
            if (!part("startup"))
                break;
            step("start-up of " + g->name + " in turn with the bare window and the baseline, " + p.label);
            f.startup.push_back(measureStartup(s, *g, p));
        }
    // Called once, outside the platform loops, because it goes through the platforms and games
    // itself.
    if (part("timers-idle")) {
        step("timers (" + std::to_string(s.timerSeconds) + " s) and idle wake-ups, in parallel");
        measureTimersAndIdle(s, measured, f.timers, f.idle);
    }
    for (const Platform& p : kPlatforms)
        for (const Game* g : measured)
            for (const BusyState& b : g->busy) {
                if (!part("cpu"))
                    break;
                step("CPU of " + g->name + ", " + b.label + ", " + p.label + " (" + std::to_string(s.cpuSeconds) +
                     " s)");
                f.cpu.push_back(measureCpu(s, *g, b, p));
            }

    const std::string text = f.render(o.machine, today(), o.command, s);
    std::cout << text;
    // With --only the figures are incomplete, so the readme is left untouched even if one was
    // named.
    if (!o.readme.empty() && o.only.empty()) {
        if (!replaceBetweenMarkers(o.readme, "<!-- figures:begin -->", "<!-- figures:end -->", text)) {
            std::cerr << "bench_runner: " << o.readme << " lacks the figure markers; not written\n";
            return 1;
        }
        std::cerr << "bench: figures written to " << o.readme << "\n";
    }
    // Only the runtime folder goes; the logs stay for the path printed next.
    fs::remove_all(work / "runtime", ignored);
    std::cerr << "bench: logs of the programs in " << s.logDir << "\n";
    return 0;
}
