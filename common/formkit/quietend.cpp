// SPDX-License-Identifier: MIT
#include "quietend.h"

#include "dynamiclibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QVersionNumber>
#include <condition_variable>
#include <dlfcn.h>
#include <linux/futex.h>
#include <mutex>
#include <sys/syscall.h>
#include <thread>
#if __has_include(<qpa/qplatformnativeinterface.h>)
#include <qpa/qplatformnativeinterface.h>
#define FORMKIT_HAVE_NATIVE_INTERFACE 1
#endif

struct wl_display;
struct wl_event_queue;

namespace formkit {

namespace {

// QT_LOGGING_RULES="formkit.framehold.debug=true" says how each hold went.
Q_LOGGING_CATEGORY(lcFrameHold, "formkit.framehold", QtWarningMsg)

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

// Whether every Wayland reading thread of this process is blocked in a call
// the test accepts, read from /proc: "<number> <arguments...>" while a thread
// waits in a call, "running" while it runs. Also true where there is no such thread.
template <class Test>
bool waylandThreadsBlockedIn(Test accepts)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != kWaylandThreadName)
            continue;
        QFile call(tasks.filePath(tid + QStringLiteral("/syscall")));
        if (!call.open(QIODevice::ReadOnly))
            return true;  // no way to tell: do not wait
        const QList<QByteArray> words = call.readAll().trimmed().split(' ');
        bool isNumber = false;
        const long number = words.value(0).toLong(&isNumber);
        if (!isNumber || !accepts(number, words))
            return false;
    }
    return true;
}

bool waylandThreadsAtRest()
{
    return waylandThreadsBlockedIn([](long number, const QList<QByteArray>&) { return isPollCall(number); });
}

// Where a Wayland reading thread can be while it dispatches nothing: in poll()
// (it has its read and waits for the connection), or waiting on a condition
// variable, as wl_display_read_events waits for a read another thread has
// taken (glibc's pthread_cond_wait is a FUTEX_WAIT_BITSET wait). While it
// dispatches, a frame callback's handler waits at most for a lock (FUTEX_WAIT).
bool outsideDispatch(long number, const QList<QByteArray>& words)
{
    if (isPollCall(number))
        return true;
    if (number != SYS_futex)
        return false;
    bool isNumber = false;
    const qulonglong operation = words.value(2).toULongLong(&isNumber, 0);
    return isNumber && (operation & FUTEX_CMD_MASK) == FUTEX_WAIT_BITSET;
}

// The Wayland display Qt's platform is connected to, or none.
wl_display* qtDisplay()
{
#ifdef FORMKIT_HAVE_NATIVE_INTERFACE
    if (auto* native = QGuiApplication::platformNativeInterface())
        return static_cast<wl_display*>(native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")));
#endif
    return nullptr;
}

// Qt 6.8 (Debian 13's 6.8.2) lets go of a frame callback under its frame lock on both threads; 6.4 does not.
bool frameCallbackUnlocked()
{
    return QVersionNumber::fromString(QLatin1String(qVersion())) < QVersionNumber(6, 8);
}

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

struct FrameHold::Held {
    void* library = nullptr;
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_event_queue* (*createQueue)(wl_display*) = nullptr;
    int (*prepareReadQueue)(wl_display*, wl_event_queue*) = nullptr;
    void (*cancelRead)(wl_display*) = nullptr;
    void (*destroyQueue)(wl_event_queue*) = nullptr;
    std::mutex lock;
    std::condition_variable ended;
    bool given = false;
    std::thread keeper;

    // Gives the read back, once, from whichever thread comes first.
    void giveBack()
    {
        const std::lock_guard<std::mutex> locked(lock);
        if (!given)
            cancelRead(display);
        given = true;
        ended.notify_all();
    }
};

FrameHold::FrameHold()
{
    if (!onWayland() || !frameCallbackUnlocked())
        return;
    auto held = std::make_unique<Held>();
    held->display = qtDisplay();
    // libwayland as Qt's platform loaded it; never loaded here.
    held->library = held->display ? dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD) : nullptr;
    if (!held->library)
        return;
    if (!bind(held->library, "wl_display_create_queue", held->createQueue) ||
        !bind(held->library, "wl_display_prepare_read_queue", held->prepareReadQueue) ||
        !bind(held->library, "wl_display_cancel_read", held->cancelRead) ||
        !bind(held->library, "wl_event_queue_destroy", held->destroyQueue) ||
        !(held->queue = held->createQueue(held->display))) {
        dlclose(held->library);
        return;
    }
    // The queue is new and empty: the read is always granted.
    if (held->prepareReadQueue(held->display, held->queue) != 0) {
        held->destroyQueue(held->queue);
        dlclose(held->library);
        return;
    }
    Held* raw = held.get();
    held->keeper = std::thread([raw] {
        std::unique_lock<std::mutex> locked(raw->lock);
        if (!raw->ended.wait_for(locked, std::chrono::milliseconds(kFrameHoldReleaseMs), [raw] { return raw->given; })) {
            locked.unlock();
            qCWarning(lcFrameHold) << "the main thread waited for a read while it held one: given back after"
                                   << kFrameHoldReleaseMs << "ms";
            raw->giveBack();
        }
    });
    held_ = std::move(held);
    QElapsedTimer waited;
    waited.start();
    bool atRest = false;
    while (!(atRest = waylandThreadsBlockedIn(outsideDispatch)) && waited.elapsed() < kFrameHoldLimitMs)
        QThread::usleep(200);
    qCDebug(lcFrameHold) << "read held;" << (atRest ? "Wayland threads at rest after" : "not at rest after")
                         << waited.nsecsElapsed() / 1000 << "us";
}

FrameHold::~FrameHold()
{
    if (!held_)
        return;
    held_->giveBack();
    held_->keeper.join();
    held_->destroyQueue(held_->queue);
    dlclose(held_->library);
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
