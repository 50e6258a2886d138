// SPDX-License-Identifier: MIT
#include "probe.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace bench {

namespace {
// The runner names the pipe it reads; by hand, reports go to stderr.
int reportFd()
{
    const QByteArray fd = qgetenv("BENCH_REPORT_FD");
    bool ok = false;
    const int n = fd.toInt(&ok);
    return ok && fcntl(n, F_GETFD) != -1 ? n : 2;
}

[[noreturn]] void usage(const QString& why)
{
    report("error", why);
    std::fprintf(stderr, "usage: PROGRAM startup | PROGRAM state NAME\n");
    std::_Exit(2);
}
}  // namespace

long long nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

void report(const char* key, const QString& value)
{
    const QByteArray line = QByteArray(key) + ' ' + value.toUtf8() + '\n';
    // One write per line: the runner reads whole lines from a pipe.
    [[maybe_unused]] const auto n = write(reportFd(), line.constData(), size_t(line.size()));
}

void report(const char* key, long long value) { report(key, QString::number(value)); }

namespace {
// The first code of the program's own: everything before it is exec, dynamic
// loading and the libraries' static initialisation.
__attribute__((constructor)) void programEntered() { report("at_program", nowNs()); }
}  // namespace

Probe::Probe(QWidget& window, Drivers drivers, std::optional<QStringList> arguments)
    : QObject(&window), window_(window)
{
    const QStringList args = arguments ? *arguments : QCoreApplication::arguments().mid(1);
    mode_ = args.value(0);
    if (mode_ == QLatin1String("state")) {
        const QString name = args.value(1);
        const auto at = drivers.find(name);
        if (at == drivers.end())
            usage(QStringLiteral("no state '%1'").arg(name));
        driver_ = at->second;
    } else if (mode_ != QLatin1String("startup")) {
        usage(QStringLiteral("no mode '%1'").arg(mode_));
    }
    // Made just before the window is first shown: the window is built.
    report("at_built", nowNs());
    // Watch every paint event until the window's first one; then the filter goes.
    qApp->installEventFilter(this);
}

bool Probe::eventFilter(QObject* watched, QEvent* event)
{
    if (!painted_ && event->type() == QEvent::Paint) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == &window_) {
            painted_ = true;
            report("at_paint", nowNs());
            qApp->removeEventFilter(this);
            // Queued: runs once the repaint that holds this paint event has been
            // flushed to the window system, so the frame is out.
            QMetaObject::invokeMethod(
                this, [this] { framePainted(); }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void Probe::framePainted()
{
    report("frame", nowNs());
    if (mode_ == QLatin1String("startup")) {
        // The first time the event loop has nothing left to do, the program ends.
        auto* dispatcher = QAbstractEventDispatcher::instance();
        connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] { QCoreApplication::quit(); },
            Qt::SingleShotConnection);
        return;
    }
    driver_([] { report("ready", nowNs()); });
}

}  // namespace bench
