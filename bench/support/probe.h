// SPDX-License-Identifier: MIT
#pragma once
// The measuring side of a bench program: reports when the main window's first
// frame is painted, then either quits at the program's first idle moment or
// drives the window into a named state and reports that it is there.
//
// Command line of every bench program:  PROGRAM startup  |  PROGRAM state NAME
// Reports go to the file descriptor named by BENCH_REPORT_FD (the runner's pipe),
// else to stderr, as lines "KEY VALUE" with times in nanoseconds of the
// monotonic clock.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace bench {

/// Nanoseconds of CLOCK_MONOTONIC, the clock the runner reads too.
long long nowNs();

/// Writes one "KEY VALUE" line to the report channel.
void report(const char* key, const QString& value);
void report(const char* key, long long value);

/// A state a bench program can be driven into: called once the first frame is
/// painted; it calls ready() when the state has been reached (at once or later).
using Driver = std::function<void(std::function<void()> ready)>;
using Drivers = std::map<QString, Driver>;

class Probe : public QObject {
public:
    /// Reads the mode and state from the arguments after the program's name (by
    /// default the application's); an unknown mode or state ends the program with status 2.
    explicit Probe(QWidget& window, Drivers drivers = {}, std::optional<QStringList> arguments = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void framePainted();

    QWidget& window_;
    QString mode_;
    Driver driver_;
    bool painted_ = false;
};

}  // namespace bench
