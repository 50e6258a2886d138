// SPDX-License-Identifier: MIT
#include "launch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace runner {

long long nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

void sleepMs(long long ms)
{
    timespec ts{time_t(ms / 1000), long((ms % 1000) * 1000000)};
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {}
}

// ---------------------------------------------------------------- Child

Child Child::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
                   int cpu)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    // Everything the child needs is prepared before the fork.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    cpu_set_t set;
    CPU_ZERO(&set);
    if (cpu >= 0)
        CPU_SET(cpu, &set);

    Child child;
    child.startNs_ = nowNs();
    child.pid_ = fork();
    if (child.pid_ == 0) {
        if (cpu >= 0)
            sched_setaffinity(0, sizeof set, &set);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 || dup2(fds[1], 3) < 0)
            _exit(126);
        if (in > 3)
            close(in);
        if (out > 3)
            close(out);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    if (child.pid_ < 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(errno));
    }
    child.reportFd_ = fds[0];
    fcntl(child.reportFd_, F_SETFL, O_NONBLOCK);
    // A descriptor that becomes readable the moment the process ends.
    child.pidfd_ = int(syscall(SYS_pidfd_open, child.pid_, 0));
    if (child.pidfd_ < 0)
        throw std::runtime_error("pidfd_open: " + std::string(std::strerror(errno)));
    return child;
}

Child::Child(Child&& o) noexcept { *this = std::move(o); }

Child& Child::operator=(Child&& o) noexcept
{
    std::swap(pid_, o.pid_);
    std::swap(pidfd_, o.pidfd_);
    std::swap(reportFd_, o.reportFd_);
    std::swap(startNs_, o.startNs_);
    std::swap(exited_, o.exited_);
    std::swap(exit_, o.exit_);
    std::swap(pending_, o.pending_);
    std::swap(lines_, o.lines_);
    std::swap(values_, o.values_);
    return *this;
}

Child::~Child()
{
    if (running())
        stop();
    if (reportFd_ >= 0)
        close(reportFd_);
    if (pidfd_ >= 0)
        close(pidfd_);
}

void Child::pump(int timeoutMs)
{
    pollfd fds[2] = {{reportFd_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
    const int n = poll(fds, exited_ ? 1 : 2, timeoutMs);
    if (n <= 0)
        return;
    if (fds[0].revents & (POLLIN | POLLHUP)) {
        char buf[4096];
        ssize_t got;
        while ((got = ::read(reportFd_, buf, sizeof buf)) > 0)
            pending_.append(buf, size_t(got));
        if (got == 0) {
            // The program closed its end (or ended): nothing more will come.
            close(reportFd_);
            reportFd_ = -1;
        }
        size_t nl;
        while ((nl = pending_.find('\n')) != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            const size_t sp = line.find(' ');
            values_[line.substr(0, sp)] = sp == std::string::npos ? std::string() : line.substr(sp + 1);
            lines_.push_back(std::move(line));
        }
    }
    if (!exited_ && (fds[1].revents & POLLIN))
        reap(exit_);
}

void Child::reap(Exit& e)
{
    e.endNs = nowNs();
    int status = 0;
    rusage usage{};
    if (wait4(pid_, &status, 0, &usage) == pid_) {
        exited_ = true;
        e.exited = true;
        e.status = status;
        e.maxRssKb = usage.ru_maxrss;
    }
}

std::optional<std::string> Child::waitFor(const std::string& key, int timeoutMs)
{
    const long long deadline = nowNs() + timeoutMs * 1000000LL;
    for (;;) {
        if (auto v = value(key))
            return v;
        const long long left = (deadline - nowNs()) / 1000000;
        if (left <= 0)
            return std::nullopt;
        if (exited_) {
            // Whatever it wrote before it ended is still in the pipe.
            pump(0);
            return value(key);
        }
        pump(int(left));
    }
}

std::optional<std::string> Child::value(const std::string& key) const
{
    const auto at = values_.find(key);
    if (at == values_.end())
        return std::nullopt;
    return at->second;
}

Child::Exit Child::wait(int timeoutMs)
{
    const long long deadline = nowNs() + timeoutMs * 1000000LL;
    while (!exited_) {
        const long long left = (deadline - nowNs()) / 1000000;
        if (left <= 0)
            return exit_;
        pump(int(left));
    }
    pump(0);
    return exit_;
}

Child::Exit Child::stop()
{
    if (!running())
        return exit_;
    kill(pid_, SIGTERM);
    wait(1000);
    if (!exited_) {
        kill(pid_, SIGKILL);
        wait(5000);
    }
    return exit_;
}

// ---------------------------------------------------------------- Xvfb

// Not the checks' private desktop (tests.harness.session): the bench pins this server to the processor it measures on and starts it from the timing process, without Python in between.
Xvfb::Xvfb(const std::string& log, int cpu)
{
    child_ = Child::spawn(
        {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
        {"PATH=/usr/bin:/bin"}, log, cpu);
    // Xvfb writes its display number, a bare line, once it takes connections.
    const long long deadline = nowNs() + 10'000'000'000LL;
    while (child_.lines().empty() && child_.running() && nowNs() < deadline)
        child_.read(100);
    if (child_.lines().empty())
        throw std::runtime_error("Xvfb did not start (see " + log + ")");
    display_ = ":" + child_.lines().front();
}

Xvfb::~Xvfb() { child_.stop(); }

Processors pickProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    Processors p;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return p;
    // The last ones allowed: the first processors are where the system's own work tends to go.
    int* const order[] = {&p.program, &p.server, &p.besideProgram, &p.besideServer};
    std::size_t next = 0;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && next < std::size(order); --cpu) {
        if (CPU_ISSET(cpu, &set))
            *order[next++] = cpu;
    }
    if (p.server < 0)
        p.server = p.program;
    if (p.besideServer < 0) {
        p.besideProgram = p.program;
        p.besideServer = p.server;
    }
    return p;
}

// ---------------------------------------------------------------- /proc

double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the command name may hold blanks
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // Fields after the name start at 3 (state); utime is 14, stime 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

namespace {
long long statusField(const std::string& path, const std::string& name)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, name.size(), name) == 0)
            return std::stoll(line.substr(name.size()));
    return 0;
}
}  // namespace

long long contextSwitches(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long long sum = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string status = tasks + "/" + entry->d_name + "/status";
            sum += statusField(status, "voluntary_ctxt_switches:") + statusField(status, "nonvoluntary_ctxt_switches:");
        }
        closedir(dir);
    }
    return sum;
}

long peakRssKb(pid_t pid) { return long(statusField("/proc/" + std::to_string(pid) + "/status", "VmHWM:")); }

}  // namespace runner
