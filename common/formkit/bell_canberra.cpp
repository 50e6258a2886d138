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
#include <cstring>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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
// What the desktop's bell sound needs beside the game: GIO, libcanberra and the
// sound server's libraries mapped, their threads (GLib's gdbus, gmain and dconf
// workers, the sound server's main loop) and the sound server's shared memory
// pools: 304 MiB of address space measured, with some to spare. GLib ends the
// program when it cannot start a thread of its own, libvorbis crashes on an
// allocation that fails, and PulseAudio says each pool it cannot map: where
// there is less room the bell is the window system's for the program's life.
constexpr unsigned long long kBellAddressSpace = 352ull << 20;
// GLib's gdbus, gmain, dconf worker and (GLib 2.84) pool spawner, PulseAudio's
// main loop, and one to spare.
constexpr int kBellThreads = 6;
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

// The address space the process uses now, from the kernel's count.
std::optional<unsigned long long> addressSpaceInUse()
{
    FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm)
        return std::nullopt;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    if (!read)
        return std::nullopt;
    return pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

// The threads of the process, from the kernel's count (0 where it cannot be read).
int threadsNow()
{
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return 0;
    char line[256];
    int threads = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "Threads: %d", &threads) == 1)
            break;
    }
    std::fclose(status);
    return threads;
}

// Whether kBellThreads threads can run at once beside the program's: they are
// started, wait until all are there (or one failed), and end.
QByteArray threadsForTheBell()
{
    struct Gate {
        std::mutex mutex;
        std::condition_variable open;
        bool released = false;
    } gate;
    const auto wait = [](void* argument) -> void* {
        auto* g = static_cast<Gate*>(argument);
        std::unique_lock lock(g->mutex);
        g->open.wait(lock, [g] { return g->released; });
        return nullptr;
    };
    const int threadsBefore = threadsNow();
    std::vector<pthread_t> started;
    int error = 0;
    for (int i = 0; i < kBellThreads && error == 0; ++i) {
        pthread_t thread;
        error = pthread_create(&thread, nullptr, +wait, &gate);
        if (error == 0)
            started.push_back(thread);
    }
    {
        std::lock_guard lock(gate.mutex);
        gate.released = true;
    }
    gate.open.notify_all();
    for (pthread_t thread : started)
        pthread_join(thread, nullptr);
    // A joined thread still counts against the process limit until the kernel
    // has released it, a moment later: GLib's threads must not meet that count.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (threadsNow() > threadsBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (error == 0)
        return {};
    QByteArray why = QByteArrayLiteral("no room for its threads: ");
    why += std::strerror(error);
    rlimit processes{};
    if (getrlimit(RLIMIT_NPROC, &processes) == 0 && processes.rlim_cur != RLIM_INFINITY)
        why += QByteArrayLiteral("; processes are limited to ") + QByteArray::number(quint64(processes.rlim_cur)) +
               QByteArrayLiteral(" (ulimit -u)");
    return why;
}

// Empty when the bell's libraries and threads have room; else why not, in words.
QByteArray roomForTheBell()
{
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        const auto used = addressSpaceInUse();
        if (used && *used + kBellAddressSpace > space.rlim_cur)
            return QByteArrayLiteral("no room for it: the address space is limited to ") +
                   QByteArray::number(quint64(space.rlim_cur / 1024)) + QByteArrayLiteral(" KiB (ulimit -v), ") +
                   QByteArray::number(quint64(space.rlim_cur > *used ? (space.rlim_cur - *used) / 1024 : 0)) +
                   QByteArrayLiteral(" KiB of it free, and the sound needs ") +
                   QByteArray::number(kBellAddressSpace / 1024) + QByteArrayLiteral(" KiB");
    }
    return threadsForTheBell();
}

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
        // Nothing of GIO or libcanberra is loaded where it has no room.
        const QByteArray noRoom = roomForTheBell();
        std::optional<SoundSettings> settings;
        if (noRoom.isEmpty())
            settings.emplace();
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return pending > 0 || stop; });
            if (stop)
                break;
            // Every ring asked for until now sounds as this one.
            pending = 0;
            lock.unlock();
            if (!settings)
                fallBack(noRoom.constData());
            else if (settings->eventSounds())
                play(settings->themeName());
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
        worker->toldStderr = toldNoThread_;  // the line said once, whichever way it failed
        if (worker->id.isEmpty())
            worker->id = worker->name;
        try {
            std::thread([worker] { worker->run(); }).detach();
        } catch (const std::system_error& error) {
            // No thread to play on (the system is out of them): the X bell, said
            // once, and try again next time.
            delete worker;
            if (!toldNoThread_) {
                toldNoThread_ = true;
                std::fprintf(stderr,
                             "%s: the desktop's bell sound cannot be played (no thread for it: %s); ringing the "
                             "window system's bell\n",
                             QCoreApplication::applicationName().toLocal8Bit().constData(), error.what());
            }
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
