// SPDX-License-Identifier: MIT
// GLib's headers come before Qt's: Qt's keyword macros (signals, slots) would
// otherwise rewrite GLib's declarations.
#ifdef FORMKIT_HAVE_GIO
#include <gio/gio.h>
#endif
#ifdef FORMKIT_HAVE_CANBERRA
#include <canberra.h>
#endif

#include "bell.h"

#include <QApplication>
#include <QMetaObject>
#ifdef FORMKIT_HAVE_CANBERRA
#include <dlfcn.h>
#endif
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

namespace formkit {

#ifdef FORMKIT_HAVE_CANBERRA

namespace {

// How long the end of the program waits for the sound thread to let go of the
// sound server; past that the thread is left to the end of the process.
constexpr auto kLetGo = std::chrono::milliseconds(300);
// A worker left running at the end, kept in reach so that it is no leak.
void* abandonedWorker = nullptr;

// libcanberra and GIO are loaded by the sound thread when the first bell rings,
// never unloaded. Linked into the program, they and the dozen libraries they
// bring (GObject, libvorbis, libltdl, libmount ...) would be loaded, a few
// milliseconds and megabytes, before the game's window could open.
template <class Function>
bool bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Where the library cannot be loaded, `why` says so.
void* openLibrary(const char* file, QByteArray& why)
{
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        why = dlerror();
    return library;
}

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

#ifdef FORMKIT_HAVE_GIO
struct Gio {
    decltype(&g_settings_schema_source_get_default) schemaSourceGetDefault = nullptr;
    decltype(&g_settings_schema_source_lookup) schemaSourceLookup = nullptr;
    decltype(&g_settings_schema_has_key) schemaHasKey = nullptr;
    decltype(&g_settings_schema_unref) schemaUnref = nullptr;
    decltype(&g_settings_new_full) settingsNewFull = nullptr;
    decltype(&g_settings_get_boolean) getBoolean = nullptr;
    decltype(&g_settings_get_string) getString = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_free) free = nullptr;

    // GObject and GLib are found through GIO, which needs them.
    bool load()
    {
        QByteArray why;
        void* library = openLibrary(FORMKIT_GIO_LIBRARY, why);
        return library && bind(library, "g_settings_schema_source_get_default", schemaSourceGetDefault) &&
               bind(library, "g_settings_schema_source_lookup", schemaSourceLookup) &&
               bind(library, "g_settings_schema_has_key", schemaHasKey) &&
               bind(library, "g_settings_schema_unref", schemaUnref) &&
               bind(library, "g_settings_new_full", settingsNewFull) &&
               bind(library, "g_settings_get_boolean", getBoolean) &&
               bind(library, "g_settings_get_string", getString) && bind(library, "g_object_unref", objectUnref) &&
               bind(library, "g_free", free);
    }
};
#endif

void ringWindowSystemBell()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

/// The desktop's sound settings: GNOME's, where its schema is installed (other
/// desktops that follow the freedesktop theme share them); otherwise the
/// freedesktop theme with event sounds on.
class SoundSettings {
public:
    SoundSettings()
    {
#ifdef FORMKIT_HAVE_GIO
        if (!gio_.load())
            return;
        if (GSettingsSchemaSource* source = gio_.schemaSourceGetDefault()) {
            if (GSettingsSchema* schema = gio_.schemaSourceLookup(source, "org.gnome.desktop.sound", TRUE)) {
                if (gio_.schemaHasKey(schema, "theme-name") && gio_.schemaHasKey(schema, "event-sounds"))
                    settings_ = gio_.settingsNewFull(schema, nullptr, nullptr);
                gio_.schemaUnref(schema);
            }
        }
#endif
    }
    ~SoundSettings()
    {
#ifdef FORMKIT_HAVE_GIO
        if (settings_)
            gio_.objectUnref(settings_);
#endif
    }
    SoundSettings(const SoundSettings&) = delete;
    SoundSettings& operator=(const SoundSettings&) = delete;

    bool eventSounds() const
    {
#ifdef FORMKIT_HAVE_GIO
        if (settings_)
            return gio_.getBoolean(settings_, "event-sounds");
#endif
        return true;
    }

    QByteArray themeName() const
    {
#ifdef FORMKIT_HAVE_GIO
        if (settings_) {
            gchar* name = gio_.getString(settings_, "theme-name");
            QByteArray theme(name);
            gio_.free(name);
            if (!theme.isEmpty())
                return theme;
        }
#endif
        return QByteArrayLiteral("freedesktop");
    }

private:
#ifdef FORMKIT_HAVE_GIO
    Gio gio_;
    GSettings* settings_ = nullptr;
#endif
};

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

    void run();
    void play(const QByteArray& theme);
    void fallBack(const char* why);
    bool open();
    void close();

    Canberra ca;
    bool loaded = false;
    ca_context* context = nullptr;
    bool toldStderr = false;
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
        }
    }
    close();
    // The last use of the worker: the program's end may delete it right after.
    std::lock_guard lock(mutex);
    done = true;
    finished.notify_all();
}

bool EventBell::Worker::open()
{
    if (context)
        return true;
    if (!loaded) {
        QByteArray why;
        if (!ca.load(why)) {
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
        fallBack(ca.strerror(error));
        return false;
    }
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
    default:  // the server went away or broke: connect afresh next time
        close();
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

#else

struct EventBell::Worker {};

#endif

EventBell::EventBell() = default;

EventBell::~EventBell()
{
#ifdef FORMKIT_HAVE_CANBERRA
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
#endif
}

void EventBell::ring()
{
#ifndef FORMKIT_HAVE_CANBERRA
    QApplication::beep();
#else
    if (!worker_) {
        auto* worker = new Worker;
        worker->name = QCoreApplication::applicationName().toUtf8();
        worker->id = QGuiApplication::desktopFileName().toUtf8();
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
#endif
}

}  // namespace formkit
