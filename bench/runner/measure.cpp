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
                                  "LANG=C.UTF-8", "XDG_RUNTIME_DIR=" + runtimeDir, "BENCH_REPORT_FD=3", "QT_QPA_PLATFORM=" + p.name};
    if (p.xvfb)
        e.push_back("DISPLAY=" + display);
    return e;
}

namespace {
struct Start {
    bool ok = false;
    double frameMs = 0, exitMs = 0, rssMiB = 0;
};

Start startOnce(const Setup& s, const std::string& program, const Platform& p, const std::string& display)
{
    Start r;
    Child c = Child::spawn({s.program(program), "startup"}, s.env(p, display), s.log("startup-" + program),
                           s.cpus.program);
    const auto frame = c.waitFor("frame", 30000);
    const Child::Exit e = c.wait(30000);
    if (!frame || !e.exited || !WIFEXITED(e.status) || WEXITSTATUS(e.status) != 0)
        return r;
    r.ok = true;
    r.frameMs = double(std::stoll(*frame) - c.startNs()) / 1e6;
    r.exitMs = double(e.endNs - c.startNs()) / 1e6;
    r.rssMiB = double(e.maxRssKb) / 1024.0;
    return r;
}
}  // namespace

StartupSeries measureStartup(const Setup& s, const Game& g, const Platform& p)
{
    StartupSeries out{g.name, p.label};
    std::optional<Xvfb> x;
    if (p.xvfb)
        x.emplace(s.log("xvfb-startup"), s.cpus.server);
    const std::string display = x ? x->display() : std::string();
    // Warm the caches and the processor for both, then alternate: baseline, game, baseline, game...
    for (int i = 0; i < s.warmups; ++i) {
        startOnce(s, "baseline", p, display);
        startOnce(s, g.name, p, display);
    }
    // Every pair, for a look at the spread: baseline and game, first frame, whole run, peak.
    std::ofstream raw(s.logDir + "/startup-" + g.name + "-" + p.name + ".tsv");
    for (int i = 0; i < s.runs; ++i) {
        const Start base = startOnce(s, "baseline", p, display);
        const Start game = startOnce(s, g.name, p, display);
        raw << base.frameMs << '\t' << base.exitMs << '\t' << base.rssMiB << '\t' << game.frameMs << '\t'
            << game.exitMs << '\t' << game.rssMiB << '\n';
        if (!base.ok || !game.ok) {
            ++out.failures;
            continue;
        }
        out.baseFrameMs.push_back(base.frameMs);
        out.baseExitMs.push_back(base.exitMs);
        out.baseRssMiB.push_back(base.rssMiB);
        out.frameMs.push_back(game.frameMs);
        out.exitMs.push_back(game.exitMs);
        out.rssMiB.push_back(game.rssMiB);
    }
    return out;
}

void measureTimersAndIdle(const Setup& s, const std::vector<const Game*>& games, std::vector<TimerResult>& timers,
                          std::vector<IdleResult>& idle)
{
    Xvfb x(s.log("xvfb-timers"));
    std::vector<std::unique_ptr<Child>> timerChildren;
    for (const Platform& p : kPlatforms) {
        for (int interval : kIntervals) {
            timers.push_back({p.label, interval});
            timerChildren.push_back(std::make_unique<Child>(Child::spawn(
                {s.program("timers"), std::to_string(interval), std::to_string(s.timerSeconds * 1000)},
                s.env(p, x.display()), s.log("timers-" + p.name + "-" + std::to_string(interval)))));
        }
    }

    // Each idle program has an X server of its own: nothing another client does reaches it.
    std::vector<std::unique_ptr<Xvfb>> idleServers;
    std::vector<std::unique_ptr<Child>> idleChildren;
    for (const Platform& p : kPlatforms) {
        for (const Game* g : games) {
            if (g->idle.empty())
                continue;
            std::string display;
            if (p.xvfb) {
                idleServers.push_back(std::make_unique<Xvfb>(s.log("xvfb-idle-" + g->name)));
                display = idleServers.back()->display();
            }
            idle.push_back({g->name, g->idleLabel, p.label});
            idleChildren.push_back(std::make_unique<Child>(Child::spawn(
                {s.program(g->name), "state", g->idle}, s.env(p, display), s.log("idle-" + g->name + "-" + p.name))));
        }
    }
    std::vector<long long> switchesReady;
    for (size_t i = 0; i < idleChildren.size(); ++i) {
        if (!idleChildren[i]->waitFor("ready", 30000))
            idle[i].problem = "never reached the state";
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
        for (const char* key : {"ticks", "elapsed_us", "mean_us", "p99_us", "max_us", "min_us", "earliest_us", "drift_ppm"})
            if (auto v = c.value(key))
                timers[i].values[key] = std::stoll(*v);
        timers[i].ok = c.value("done").has_value();
    }
}

CpuResult measureCpu(const Setup& s, const Game& g, const BusyState& state, const Platform& p)
{
    CpuResult r{g.name, state.label, p.label};
    r.target = state.cpuTarget;
    std::optional<Xvfb> x;
    if (p.xvfb)
        x.emplace(s.log("xvfb-cpu-" + g.name + "-" + state.name), s.cpus.server);
    Child c = Child::spawn({s.program(g.name), "state", state.name}, s.env(p, x ? x->display() : std::string()),
                           s.log("cpu-" + g.name + "-" + state.name + "-" + p.name), s.cpus.program);
    if (!c.waitFor("ready", 30000)) {
        r.note = c.value("error").value_or("never reached the state");
        return r;
    }
    const double p0 = cpuSeconds(c.pid());
    const double x0 = x ? cpuSeconds(x->pid()) : 0.0;
    const long long t0 = nowNs();
    // Returns early only if the program ends by itself, which none should here.
    c.wait(s.cpuSeconds * 1000);
    if (!c.running()) {
        r.note = "ended during the measurement";
        return r;
    }
    const double p1 = cpuSeconds(c.pid());
    const double x1 = x ? cpuSeconds(x->pid()) : 0.0;
    r.seconds = double(nowNs() - t0) / 1e9;
    r.peakMiB = double(peakRssKb(c.pid())) / 1024.0;
    r.programPercent = (p1 - p0) / r.seconds * 100.0;
    r.serverPercent = (x1 - x0) / r.seconds * 100.0;
    c.read(0);
    r.note = c.value("error").value_or(c.value("note").value_or(""));
    r.ok = !c.value("error");
    c.stop();
    return r;
}

}  // namespace runner
