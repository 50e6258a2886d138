// SPDX-License-Identifier: MIT
// Timer accuracy of the games' time source: one timer of the given interval on
// Qt's event loop, every tick time-stamped, for the given duration.
//   bench_timers INTERVAL_MS DURATION_MS
// Reports (to BENCH_REPORT_FD, else stderr) the tick count and, in microseconds, the mean
// period, the 99th-percentile, longest and shortest gap, the earliest tick
// measured from its due time (start + k x interval; negative is early), and the
// drift, elapsed over expected, in parts per million.

#include "support/probe.h"

#include "formkit/timesource.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool okInterval = false;
    bool okDuration = false;
    const int interval = args.value(1).toInt(&okInterval);
    const long long duration = args.value(2).toLongLong(&okDuration);
    if (!okInterval || !okDuration || interval <= 0 || duration <= 0) {
        bench::report("error", QStringLiteral("usage: bench_timers INTERVAL_MS DURATION_MS"));
        return 2;
    }
    const long long intervalNs = interval * 1000000LL;
    const long long durationNs = duration * 1000000LL;

    std::vector<long long> ticks;
    ticks.reserve(size_t(durationNs / intervalNs) + 16);
    long long start = 0;
    formkit::QtTimeSource time;
    std::unique_ptr<formkit::TimerDriver> timer;
    timer = time.makeTimer([&] {
        const long long now = bench::nowNs();
        ticks.push_back(now);
        // Ends on the tick that completes the duration (within half an interval).
        if (now - start >= durationNs - intervalNs / 2) {
            timer->stop();
            QCoreApplication::quit();
        }
    });
    QMetaObject::invokeMethod(
        &app,
        [&] {
            start = bench::nowNs();
            timer->start(interval);
        },
        Qt::QueuedConnection);
    app.exec();

    const auto n = ticks.size();
    std::vector<long long> gaps;
    long long earliest = ticks.front() - (start + intervalNs);
    for (size_t k = 0; k < n; ++k) {
        gaps.push_back(ticks[k] - (k == 0 ? start : ticks[k - 1]));
        earliest = std::min(earliest, ticks[k] - (start + (long long)(k + 1) * intervalNs));
    }
    const long long elapsed = ticks.back() - start;
    std::vector<long long> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const auto p99 = sorted[std::min(n - 1, size_t(std::ceil(0.99 * double(n))) - 1)];
    const double drift = double(elapsed) / (double(n) * double(intervalNs));

    bench::report("ticks", (long long)n);
    bench::report("elapsed_us", elapsed / 1000);
    bench::report("mean_us", (long long)std::llround(double(elapsed) / double(n) / 1000.0));
    bench::report("p99_us", p99 / 1000);
    bench::report("max_us", sorted.back() / 1000);
    bench::report("min_us", sorted.front() / 1000);
    bench::report("earliest_us", earliest / 1000);
    bench::report("drift_ppm", (long long)std::llround((drift - 1.0) * 1e6));
    bench::report("done", bench::nowNs());
    return 0;
}
