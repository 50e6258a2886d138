// SPDX-License-Identifier: MIT
// The bell as the desktop's "bell" event sound, played through libcanberra on a
// sound thread of its own; where that sound cannot be played, the window
// system's bell. Built where libcanberra is found (else bell_windowsystem.cpp).
#include <canberra.h>

#include "bell.h"
#include "dynamiclibrary.h"
#include "soundsettings.h"

#include <QApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

namespace formkit {

namespace {

// How long the end of the program waits for the sound thread to let go of the
// sound server; past that the thread is left to the end of the process.
constexpr auto kLetGo = std::chrono::milliseconds(300);
// After the sound server failed to open (none there, or broken), the bells
// ring the window system's bell for a while before it is asked again: opening
// loads and tries libcanberra's back-ends, too costly to repeat at every bell.
// The wait doubles at each failure in a row, up to a minute.
constexpr auto kFirstRetry = std::chrono::milliseconds(5000);
constexpr auto kLongestRetry = std::chrono::milliseconds(60000);
// A worker left running at the end, kept in reach so that it is no leak.
void* abandonedWorker = nullptr;

struct Canberra {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_strerror) strerror = nullptr;

    bool load(QByteArray& why)
    {
        void* library = openLibrary(FORMKIT_CANBERRA_LIBRARY, why);
        if (library && bind(library, "ca_context_create", create) &&
            bind(library, "ca_context_change_props", changeProps) && bind(library, "ca_context_open", open) &&
            bind(library, "ca_context_destroy", destroy) && bind(library, "ca_context_play", play) &&
            bind(library, "ca_strerror", strerror))
            return true;
        if (library)
            why = QByteArrayLiteral(FORMKIT_CANBERRA_LIBRARY " lacks a function the bell plays through");
        return false;
    }
};

void ringWindowSystemBell()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

}  // namespace

/// The sound thread: waits for rings and hands each to the sound server. All
/// of libcanberra is used from this thread only.
struct EventBell::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    int pending = 0;
    bool stop = false;
    bool done = false;
    QByteArray name;
    QByteArray id;
    EventBell::Clock clock;
    int handled = 0;   // bells handled, under the mutex
    int attempts = 0;  // opens tried, under the mutex

    void run();
    void play(const QByteArray& theme);
    void fallBack(const char* why);
    bool open();
    void close();
    void waitAfterFailure();

    Canberra ca;
    bool loaded = false;
    ca_context* context = nullptr;
    bool toldStderr = false;
    std::chrono::milliseconds retryWait{0};  // zero while the last open worked
    std::chrono::milliseconds retryAt{0};
    QByteArray lastFailure;
};

void EventBell::Worker::run()
{
    {
        SoundSettings settings;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return pending > 0 || stop; });
            if (stop)
                break;
            // Every ring asked for until now sounds as this one.
            pending = 0;
            lock.unlock();
            if (settings.eventSounds())
                play(settings.themeName());
            lock.lock();
            ++handled;
        }
    }
    close();
    // The last use of the worker: the program's end may delete it right after.
    std::lock_guard lock(mutex);
    done = true;
    finished.notify_all();
}

void EventBell::Worker::waitAfterFailure()
{
    retryWait = retryWait.count() == 0 ? kFirstRetry : std::min(retryWait * 2, kLongestRetry);
    retryAt = clock() + retryWait;
}

bool EventBell::Worker::open()
{
    if (context)
        return true;
    if (retryWait.count() != 0 && clock() < retryAt) {
        fallBack(lastFailure.constData());
        return false;
    }
    {
        std::lock_guard lock(mutex);
        ++attempts;
    }
    if (!loaded) {
        QByteArray why;
        if (!ca.load(why)) {
            lastFailure = why;
            waitAfterFailure();
            fallBack(why.constData());
            return false;
        }
        loaded = true;
    }
    int error = ca.create(&context);
    if (error == CA_SUCCESS)
        error = ca.changeProps(context, CA_PROP_APPLICATION_NAME, name.constData(), CA_PROP_APPLICATION_ID,
                               id.constData(), CA_PROP_APPLICATION_ICON_NAME, id.constData(), nullptr);
    if (error == CA_SUCCESS)
        error = ca.open(context);
    if (error != CA_SUCCESS) {
        close();
        lastFailure = ca.strerror(error);
        waitAfterFailure();
        fallBack(lastFailure.constData());
        return false;
    }
    retryWait = std::chrono::milliseconds(0);
    return true;
}

void EventBell::Worker::close()
{
    if (context)
        ca.destroy(context);
    context = nullptr;
}

void EventBell::Worker::play(const QByteArray& theme)
{
    if (!open())
        return;
    // Kept in the server's sample cache after the first time: later bells start
    // without decoding the file again.
    const int error = ca.play(context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Bell",
                                      CA_PROP_CANBERRA_XDG_THEME_NAME, theme.constData(),
                                      CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
    switch (error) {
    case CA_SUCCESS:
    case CA_ERROR_DISABLED:  // event sounds switched off on the sound server's side
        return;
    case CA_ERROR_NOTFOUND:  // no theme has the sound
        break;
    default:  // the server went away or broke: connect afresh, after a wait
        close();
        lastFailure = ca.strerror(error);
        waitAfterFailure();
        break;
    }
    fallBack(ca.strerror(error));
}

void EventBell::Worker::fallBack(const char* why)
{
    if (!toldStderr) {
        toldStderr = true;
        std::fprintf(stderr, "%s: the desktop's bell sound cannot be played (%s); ringing the window system's bell\n",
                     name.constData(), why);
    }
    // Only while the program still runs: once the bell is being taken down, the
    // application may be gone.
    std::lock_guard lock(mutex);
    if (!stop)
        ringWindowSystemBell();
}

EventBell::EventBell(Clock clock) : clock_(std::move(clock))
{
    if (!clock_)
        clock_ = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
}

int EventBell::bellsHandled() const
{
    if (!worker_)
        return 0;
    std::lock_guard lock(worker_->mutex);
    return worker_->handled;
}

int EventBell::openAttempts() const
{
    if (!worker_)
        return 0;
    std::lock_guard lock(worker_->mutex);
    return worker_->attempts;
}

EventBell::~EventBell()
{
    if (!worker_)
        return;
    std::unique_lock lock(worker_->mutex);
    worker_->stop = true;
    worker_->wake.notify_all();
    // A sound server that does not answer must not hold the program's end up.
    if (worker_->finished.wait_for(lock, kLetGo, [this] { return worker_->done; })) {
        lock.unlock();
        delete worker_;
        return;
    }
    // The thread still uses the worker: both stay to the end of the process.
    abandonedWorker = worker_;
}

void EventBell::ring()
{
    if (!worker_) {
        auto* worker = new Worker;
        worker->name = QCoreApplication::applicationName().toUtf8();
        worker->id = QGuiApplication::desktopFileName().toUtf8();
        worker->clock = clock_;
        if (worker->id.isEmpty())
            worker->id = worker->name;
        try {
            std::thread([worker] { worker->run(); }).detach();
        } catch (const std::system_error&) {
            // No thread to play on (the system is out of them): the X bell, and try again next time.
            delete worker;
            QApplication::beep();
            return;
        }
        worker_ = worker;
    }
    if (handOverQueued_)
        return;
    handOverQueued_ = true;
    QMetaObject::invokeMethod(
        &handOverContext_,
        [this] {
            handOverQueued_ = false;
            {
                std::lock_guard lock(worker_->mutex);
                ++worker_->pending;
            }
            worker_->wake.notify_one();
        },
        Qt::QueuedConnection);
}

}  // namespace formkit
