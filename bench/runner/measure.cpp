// SPDX-License-Identifier: MIT
#include "measure.h"

#include "launch.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sys/wait.h>

namespace runner {

std::vector<std::string> Setup::env(const Platform& p, const std::string& display) const
{
    const char* home = std::getenv("HOME");
    std::vector<std::string> e = {"PATH=/usr/bin:/bin", std::string("HOME=") + (home ? home : "/root"),
                                  "LANG=C.UTF-8",       "XDG_RUNTIME_DIR=" + runtimeDir,
                                  "BENCH_REPORT_FD=3",  "QT_QPA_PLATFORM=" + p.name};
    if (p.xvfb)
        e.push_back("DISPLAY=" + display);
    return e;
}

namespace {
struct Start {
    bool ok = false;
    double frameMs = 0, exitMs = 0, rssMiB = 0;
    std::vector<std::pair<std::string, double>> marksMs;
};

void addMark(Starts& to, const std::string& name, double ms)
{
    for (auto& [known, values] : to.marksMs)
        if (known == name) {
            values.push_back(ms);
            return;
        }
    to.marksMs.push_back({name, {ms}});
}

Start startOnce(const Setup& s, const std::string& program, const Platform& p, const std::string& display)
{
    Start r;
    const std::string name = program.substr(program.rfind('/') + 1);  // npos + 1 is 0
    Child c =
        Child::spawn({s.program(program), "startup"}, s.env(p, display), s.log("startup-" + name), s.cpus.program);
    const auto frame = c.waitFor("frame", 30000);
    const Child::Exit e = c.wait(30000);
    if (!frame || !e.exited || !WIFEXITED(e.status) || WEXITSTATUS(e.status) != 0)
        return r;
    r.ok = true;
    r.frameMs = double(std::stoll(*frame) - c.startNs()) / 1e6;
    r.exitMs = double(e.endNs - c.startNs()) / 1e6;
    r.rssMiB = double(e.maxRssKb) / 1024.0;
    for (const std::string& line : c.lines()) {
        const size_t blank = line.find(' ');
        if (line.rfind("at_", 0) == 0 && blank != std::string::npos)
            r.marksMs.push_back(
                {line.substr(3, blank - 3), double(std::stoll(line.substr(blank + 1)) - c.startNs()) / 1e6});
    }
    return r;
}
}  // namespace

Rounds measureRounds(const Setup& s, const std::vector<std::string>& programs, const Platform& p,
                     const std::string& rawLog)
{
    Rounds out{programs, std::vector<Starts>(programs.size())};
    std::optional<Xvfb> x;
    if (p.xvfb)
        x.emplace(s.log("xvfb-startup"), s.cpus.server);
    const std::string display = x ? x->display() : std::string();
    // Warm the caches and the processor for all of them, then take turns.
    for (int i = 0; i < s.warmups; ++i)
        for (const std::string& program : programs)
            startOnce(s, program, p, display);
    // Every round, for a look at the spread: first frame, whole run and peak of each program.
    std::ofstream raw(rawLog);
    for (int i = 0; i < s.runs; ++i) {
        std::vector<Start> round;
        bool ok = true;
        for (const std::string& program : programs) {
            round.push_back(startOnce(s, program, p, display));
            const Start& r = round.back();
            raw << (&program == &programs.front() ? "" : "\t") << r.frameMs << '\t' << r.exitMs << '\t' << r.rssMiB;
            ok = ok && r.ok;
        }
        raw << '\n';
        if (!ok) {
            ++out.failures;
            continue;
        }
        for (size_t k = 0; k < programs.size(); ++k) {
            out.starts[k].frameMs.push_back(round[k].frameMs);
            out.starts[k].exitMs.push_back(round[k].exitMs);
            out.starts[k].rssMiB.push_back(round[k].rssMiB);
            for (const auto& [name, ms] : round[k].marksMs)
                addMark(out.starts[k], name, ms);
        }
    }
    return out;
}

StartupSeries measureStartup(const Setup& s, const Game& g, const Platform& p)
{
    const Rounds r =
        measureRounds(s, {"bare", "baseline", g.name}, p, s.logDir + "/startup-" + g.name + "-" + p.name + ".tsv");
    return {g.name, p.label, r.starts[0], r.starts[1], r.starts[2], r.failures};
}

void measureTimersAndIdle(const Setup& s, const std::vector<const Game*>& games, std::vector<TimerResult>& timers,
                          std::vector<IdleResult>& idle)
{
    Xvfb x(s.log("xvfb-timers"));
    std::vector<std::unique_ptr<Child>> timerChildren;
    for (const Platform& p : kPlatforms) {
        for (int interval : kIntervals) {
            timers.push_back({p.label, interval});
            timerChildren.push_back(std::make_unique<Child>(
                Child::spawn({s.program("timers"), std::to_string(interval), std::to_string(s.timerSeconds * 1000)},
                             s.env(p, x.display()), s.log("timers-" + p.name + "-" + std::to_string(interval)))));
        }
    }

    // Each idle program has an X server of its own: nothing another client does reaches it.
    std::vector<std::unique_ptr<Xvfb>> idleServers;
    std::vector<std::unique_ptr<Child>> idleChildren;
    std::vector<std::unique_ptr<Child>> windowManagers;
    std::vector<std::pair<std::string, IdleState>> programs;  // bench program, state
    for (const Game* g : games)
        for (const IdleState& state : g->idle)
            programs.push_back({g->name, state});
    programs.push_back({"bare", kBareRecolour});
    for (const Platform& p : kPlatforms) {
        for (const auto& [program, state] : programs) {
            const std::string what = program + "-" + state.name + "-" + p.name;
            std::string display;
            if (p.xvfb) {
                idleServers.push_back(std::make_unique<Xvfb>(s.log("xvfb-idle-" + what)));
                display = idleServers.back()->display();
                // Minimised as a player minimises: the window manager is asked and unmaps the window.
                // It must manage the screen before the window opens: a window it adopts later
                // never learns its frame, and the program waits for one.
                if (state.minimised) {
                    windowManagers.push_back(std::make_unique<Child>(Child::spawn(
                        {"/usr/bin/openbox", "--sm-disable"}, s.env(p, display), s.log("openbox-" + what))));
                    Child::spawn(
                        {"/bin/sh", "-c",
                         "until xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; do sleep 0.1; done"},
                        s.env(p, display), s.log("openbox-wait-" + what))
                        .wait(10000);
                }
            }
            idle.push_back({program == "bare" ? "Qt alone" : program, state.label, p.label, state.wakeLimit});
            idleChildren.push_back(std::make_unique<Child>(
                Child::spawn({s.program(program), "state", state.name}, s.env(p, display), s.log("idle-" + what))));
        }
    }
    std::vector<long long> switchesReady;
    for (size_t i = 0; i < idleChildren.size(); ++i) {
        if (!idleChildren[i]->waitFor("ready", 30000))
            idle[i].problem = idleChildren[i]->value("error").value_or("never reached the state");
        switchesReady.push_back(contextSwitches(idleChildren[i]->pid()));
    }
    sleepMs(s.settleSeconds * 1000LL);
    std::vector<long long> switches0;
    std::vector<double> cpu0;
    for (size_t i = 0; i < idleChildren.size(); ++i) {
        switches0.push_back(contextSwitches(idleChildren[i]->pid()));
        cpu0.push_back(cpuSeconds(idleChildren[i]->pid()));
        idle[i].settleWakeups = switches0[i] - switchesReady[i];
    }
    const long long t0 = nowNs();
    sleepMs(s.idleSeconds * 1000LL);
    const double seconds = double(nowNs() - t0) / 1e9;
    for (size_t i = 0; i < idleChildren.size(); ++i) {
        Child& c = *idleChildren[i];
        c.read(0);
        if (!c.running()) {
            idle[i].problem = "ended during the measurement";
            continue;
        }
        idle[i].wakeupsPerSecond = double(contextSwitches(c.pid()) - switches0[i]) / seconds;
        idle[i].cpuPercent = (cpuSeconds(c.pid()) - cpu0[i]) / seconds * 100.0;
        idle[i].ok = idle[i].problem.empty();
        c.stop();
    }

    for (size_t i = 0; i < timerChildren.size(); ++i) {
        Child& c = *timerChildren[i];
        c.waitFor("done", (s.timerSeconds + 30) * 1000);
        c.wait(5000);
        for (const char* key :
             {"ticks", "elapsed_us", "mean_us", "p99_us", "max_us", "min_us", "earliest_us", "drift_ppm"})
            if (auto v = c.value(key))
                timers[i].values[key] = std::stoll(*v);
        timers[i].ok = c.value("done").has_value();
    }
}

CpuResult measureCpu(const Setup& s, const Game& g, const BusyState& state, const Platform& p)
{
    // The game and the bare program drawing the same, at the same time, each with its
    // own X server and processors: whatever else the machine does weighs on both.
    CpuResult r{g.name, state.label, p.label};
    r.target = kCpuRatio;
    r.bareState = state.bare;
    std::optional<Xvfb> x, bareX;
    if (p.xvfb) {
        x.emplace(s.log("xvfb-cpu-" + g.name + "-" + state.name), s.cpus.server);
        bareX.emplace(s.log("xvfb-cpu-bare-" + state.bare), s.cpus.besideServer);
    }
    Child c = Child::spawn({s.program(g.name), "state", state.name}, s.env(p, x ? x->display() : std::string()),
                           s.log("cpu-" + g.name + "-" + state.name + "-" + p.name), s.cpus.program);
    Child bare = Child::spawn({s.program("bare"), "state", state.bare},
                              s.env(p, bareX ? bareX->display() : std::string()),
                              s.log("cpu-bare-" + state.bare + "-" + p.name), s.cpus.besideProgram);
    if (!c.waitFor("ready", 30000)) {
        r.note = c.value("error").value_or("never reached the state");
        return r;
    }
    if (!bare.waitFor("ready", 30000)) {
        r.note = "bench_bare " + state.bare + ": " + bare.value("error").value_or("never reached the state");
        return r;
    }
    const auto serverSeconds = [](const std::optional<Xvfb>& server) { return server ? cpuSeconds(server->pid()) : 0.0; };
    const double p0 = cpuSeconds(c.pid()), x0 = serverSeconds(x);
    const double b0 = cpuSeconds(bare.pid()), bx0 = serverSeconds(bareX);
    const long long t0 = nowNs();
    // Returns early only if the program ends by itself, which none should here.
    c.wait(s.cpuSeconds * 1000);
    if (!c.running() || !bare.running()) {
        r.note = "ended during the measurement";
        return r;
    }
    const double p1 = cpuSeconds(c.pid()), x1 = serverSeconds(x);
    const double b1 = cpuSeconds(bare.pid()), bx1 = serverSeconds(bareX);
    r.seconds = double(nowNs() - t0) / 1e9;
    r.peakMiB = double(peakRssKb(c.pid())) / 1024.0;
    r.programPercent = (p1 - p0) / r.seconds * 100.0;
    r.serverPercent = (x1 - x0) / r.seconds * 100.0;
    r.barePercent = ((b1 - b0) + (bx1 - bx0)) / r.seconds * 100.0;
    c.read(0);
    r.note = c.value("error").value_or(c.value("note").value_or(""));
    r.ok = !c.value("error");
    c.stop();
    bare.stop();
    return r;
}

}  // namespace runner
