// SPDX-License-Identifier: MIT
#include "quietend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>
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

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Takes the window's next update request, and notes that it came.
class UpdateTaker : public QObject {
public:
    bool came = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QObject::eventFilter(watched, event);
        came = true;
        return true;
    }
};

}  // namespace

void awaitFrameDone(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    if (!onWayland() || !handle || !handle->isVisible())
        return;
    UpdateTaker taker;
    handle->installEventFilter(&taker);
    // Qt delivers it at once where no frame is waiting for its answer, else once the answer is in.
    handle->requestUpdate();
    QElapsedTimer waited;
    waited.start();
    while (!taker.came && waited.elapsed() < kFrameDoneLimitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    handle->removeEventFilter(&taker);
}

QuietEnd::~QuietEnd()
{
    if (!onWayland())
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
