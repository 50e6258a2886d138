// SPDX-License-Identifier: MIT
#pragma once
// Starting the measured programs and reading them from outside: a child with a
// report pipe on its fd 3, a private Xvfb, and what /proc tells about a process.

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace runner {

/// Nanoseconds of CLOCK_MONOTONIC, the clock the bench programs report in.
long long nowNs();
void sleepMs(long long ms);

/// A started program. Its fd 3 is a pipe to us; it writes "KEY VALUE" lines there.
class Child {
public:
    /// Starts argv[0] with exactly the given environment, on the given processor if
    /// cpu >= 0; stdout and stderr go to log. startNs is read just before the fork.
    static Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& log, int cpu = -1);
    Child() = default;
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    ~Child();

    pid_t pid() const { return pid_; }
    long long startNs() const { return startNs_; }
    bool running() const { return pid_ > 0 && !exited_; }

    /// Reads what the program writes for up to timeoutMs (less if a line comes or it ends).
    void read(int timeoutMs) { pump(timeoutMs); }
    /// Reads reports until KEY has come, the program ended or the time is up.
    std::optional<std::string> waitFor(const std::string& key, int timeoutMs);
    /// The last value reported for KEY, if any.
    std::optional<std::string> value(const std::string& key) const;
    /// Every line read so far, in order.
    const std::vector<std::string>& lines() const { return lines_; }

    struct Exit {
        bool exited = false;  ///< false: still running when the time was up
        int status = -1;  ///< as from waitpid
        long long endNs = 0;  ///< when its exit was seen
        long maxRssKb = 0;  ///< peak resident set over its life
    };
    /// Waits for the program to end by itself.
    Exit wait(int timeoutMs);
    /// Ends it (SIGTERM, then SIGKILL after a second) and reaps it.
    Exit stop();

private:
    void pump(int timeoutMs);  ///< reads what is there; returns on data, exit or timeout
    void reap(Exit& e);

    pid_t pid_ = -1;
    int pidfd_ = -1;
    int reportFd_ = -1;
    long long startNs_ = 0;
    bool exited_ = false;
    Exit exit_;
    std::string pending_;
    std::vector<std::string> lines_;
    std::map<std::string, std::string> values_;
};

/// A private X server on a display of its own, for as long as the object lives.
class Xvfb {
public:
    explicit Xvfb(const std::string& log, int cpu = -1);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    std::string display() const { return display_; }
    pid_t pid() const { return child_.pid(); }

private:
    Child child_;
    std::string display_;
};

/// Two processors for measurements that must not wander between processors of
/// different speed: one for the measured program, one for its X server (the same
/// one on a single-processor machine).
struct Processors {
    int program = -1;
    int server = -1;
    /// For a program measured beside the first at the same time, and its X server: the
    /// two processors before those (the first two again on a machine with fewer than four).
    int besideProgram = -1;
    int besideServer = -1;
};
Processors pickProcessors();

/// User plus system CPU time of the whole process, all its threads, in seconds.
double cpuSeconds(pid_t pid);
/// Context switches of all the process's threads (voluntary and involuntary): each one a wake-up.
long long contextSwitches(pid_t pid);
/// Peak resident set (VmHWM) in KiB, 0 if unknown.
long peakRssKb(pid_t pid);

}  // namespace runner
