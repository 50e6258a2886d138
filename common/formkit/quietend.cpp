// SPDX-License-Identifier: MIT
#include "quietend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <sys/syscall.h>

namespace formkit {

namespace {

// The name Qt gives its Wayland reading threads, as the kernel keeps it (15 bytes).
constexpr char kWaylandThreadName[] = "WaylandEventThr";

bool isPollCall(long number)
{
#ifdef SYS_poll
    if (number == SYS_poll)
        return true;
#endif
    return number == SYS_ppoll;
}

// Whether every Wayland reading thread of this process is blocked in poll(),
// read from /proc: "<number> <arguments...>" while a thread waits in a call,
// "running" while it runs. Also true where there is no such thread.
bool waylandThreadsAtRest()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != kWaylandThreadName)
            continue;
        QFile call(tasks.filePath(tid + QStringLiteral("/syscall")));
        if (!call.open(QIODevice::ReadOnly))
            return true;  // no way to tell: do not wait
        bool isNumber = false;
        const long number = call.readAll().split(' ').value(0).toLong(&isNumber);
        if (!isNumber || !isPollCall(number))
            return false;
    }
    return true;
}

}  // namespace

QuietEnd::~QuietEnd()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Handles what was read, which hands the event thread its next read.
        QCoreApplication::processEvents();
        // Nothing is handled after this look: the threads stay where it found them.
        if (waylandThreadsAtRest() || waited.elapsed() >= kQuietEndLimitMs)
            return;
        QThread::msleep(1);
    }
}

}  // namespace formkit
