// SPDX-License-Identifier: MIT
#include "qtsettings.h"

#include "startup.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace formkit {

namespace {

// Qt's variables that scale the windows.
constexpr const char* kScaleVariables[] = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"};
// Set when the program starts itself afresh without them, so that it does so once.
constexpr const char* kRestartedVariable = "FORMKIT_SCALE_SETTINGS_IGNORED";

// The main thread's stack that Qt's start needs at least, with room to spare
// (fontconfig overflowed 96 KiB and ran in 128 KiB), and what a smaller soft
// limit is raised to.
constexpr rlim_t kLeastStack = 256 * 1024;
constexpr rlim_t kRaisedStack = 8 * 1024 * 1024;

// The address space a game needs to start and play, with its fonts, Qt's
// threads and the accessibility bridge: below about 115 MiB (Qt 6.4, release)
// fontconfig crashed on an allocation that failed, or images came out empty.
constexpr rlim_t kLeastAddressSpace = 128 * 1024 * 1024;

bool usableFactor(const QString& text, double largest)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) && value > 0 && value <= largest;
}

QString shown(const QString& value)
{
    QString text;
    for (const QChar c : value)
        text += c.unicode() < 0x20 || c.unicode() == 0x7f ? QStringLiteral("?") : QString(c);
    return text;
}

}  // namespace

std::vector<UnusableSetting> unusableScaleSettings(const QString& programName, const QProcessEnvironment& env)
{
    std::vector<UnusableSetting> found;
    const auto refuse = [&](const char* variable, const QString& value, const QString& why) {
        found.push_back({variable, QStringLiteral("%1: %2=\"%3\" is ignored: %4")
                                       .arg(programName, QLatin1String(variable), shown(value), why)});
    };
    const QString range = QStringLiteral("a scale factor is a number above 0 and at most %1").arg(kLargestScale);
    if (env.contains(QStringLiteral("QT_SCALE_FACTOR"))) {
        const QString value = env.value(QStringLiteral("QT_SCALE_FACTOR"));
        if (!usableFactor(value, kLargestScale))
            refuse("QT_SCALE_FACTOR", value, range);
    }
    if (env.contains(QStringLiteral("QT_SCREEN_SCALE_FACTORS"))) {
        // "2;1.5" by the screens' order, or "DP-1=2;HDMI-1=1.5" by their names.
        const QString value = env.value(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
        const QStringList entries = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const bool usable = std::all_of(entries.begin(), entries.end(), [](const QString& entry) {
            return usableFactor(entry.section(QLatin1Char('='), -1), kLargestScale);
        });
        if (!usable)
            refuse("QT_SCREEN_SCALE_FACTORS", value, range + QStringLiteral(", for each screen"));
    }
    if (env.contains(QStringLiteral("QT_FONT_DPI"))) {
        const QString value = env.value(QStringLiteral("QT_FONT_DPI"));
        bool ok = false;
        const int dpi = value.trimmed().toInt(&ok);
        if (!ok || dpi <= 0 || dpi > 96 * kLargestScale)
            refuse("QT_FONT_DPI", value,
                   QStringLiteral("a font DPI is a whole number above 0 and at most %1").arg(96 * kLargestScale));
    }
    return found;
}

void ignoreUnusableScaleSettings(const QString& programName)
{
    for (const UnusableSetting& setting : unusableScaleSettings(programName, QProcessEnvironment::systemEnvironment())) {
        std::fputs(setting.line.toLocal8Bit().append('\n').constData(), stderr);
        unsetenv(setting.variable.constData());
    }
}

QStringList availablePlatforms(int argc, char** argv, const QProcessEnvironment& env)
{
    QStringList folders;
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-platformpluginpath" || arg == "--platformpluginpath")
            folders << QString::fromLocal8Bit(argv[i + 1]);
    }
    folders << env.value(QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& path : env.value(QStringLiteral("QT_PLUGIN_PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << path + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    QStringList names;
    for (const QString& folder : folders) {
        // Matched by hand: a wildcard filter would compile a regular expression,
        // which loads half a megabyte of PCRE2 that nothing else in the game uses.
        for (QString file : QDir(folder).entryList(QDir::Files)) {
            if (!file.startsWith(QLatin1String("libq"), Qt::CaseInsensitive) ||
                !file.endsWith(QLatin1String(".so"), Qt::CaseInsensitive))
                continue;
            // libqxcb.so is "xcb"; the generic Wayland plugin answers to "wayland".
            QString name = file.mid(4, file.size() - 7);
            if (name == QLatin1String("wayland-generic"))
                name = QStringLiteral("wayland");
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

QString unusablePlatform(const QStringList& platforms, const QStringList& available)
{
    const auto playable = [](const QString& name) {
        return name == QLatin1String("xcb") || name == QLatin1String("offscreen") ||
               name.startsWith(QLatin1String("wayland"));
    };
    QStringList unknown;
    QStringList unplayable;
    for (const QString& name : platforms) {
        if (!available.isEmpty() && !available.contains(name))
            unknown << name;
        else if (!playable(name))
            unplayable << name;
        else
            return {};  // Qt tries this one
    }
    const auto quotedList = [](const QStringList& names) {
        QStringList quoted;
        for (const QString& name : names)
            quoted << QLatin1Char('"') + shown(name) + QLatin1Char('"');
        return quoted.join(QStringLiteral(", "));
    };
    QStringList why;
    if (!unknown.isEmpty())
        why << QStringLiteral("Qt has no platform %1 (it has %2)").arg(quotedList(unknown), available.join(QStringLiteral(", ")));
    if (!unplayable.isEmpty())
        why << QStringLiteral("the games play on Qt's xcb (X11), wayland and offscreen platforms, not on %1")
                   .arg(quotedList(unplayable));
    return why.join(QStringLiteral("; "));
}

std::optional<QString> stackTooSmall(const QString& programName)
{
    rlimit stack{};
    if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur >= kLeastStack)
        return std::nullopt;
    const rlim_t wanted = stack.rlim_max == RLIM_INFINITY ? kRaisedStack : std::min(stack.rlim_max, kRaisedStack);
    if (wanted >= kLeastStack) {
        const rlimit raised{wanted, stack.rlim_max};
        if (setrlimit(RLIMIT_STACK, &raised) == 0) {
            // Threads made from now on take the default that glibc read from the
            // small limit at start: give them the same room.
            pthread_attr_t attributes;
            if (pthread_getattr_default_np(&attributes) == 0) {
                pthread_attr_setstacksize(&attributes, wanted);
                pthread_setattr_default_np(&attributes);
                pthread_attr_destroy(&attributes);
            }
            return std::nullopt;
        }
    }
    return QStringLiteral("%1: cannot start: the stack is limited to %2 KiB (ulimit -s), and the fonts need %3 KiB")
        .arg(programName)
        .arg(stack.rlim_max == RLIM_INFINITY ? stack.rlim_cur / 1024 : std::min(stack.rlim_cur, stack.rlim_max) / 1024)
        .arg(kLeastStack / 1024);
}

std::optional<QString> addressSpaceTooSmall(const QString& programName)
{
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY || space.rlim_cur >= kLeastAddressSpace)
        return std::nullopt;
    return QStringLiteral("%1: cannot start: the address space is limited to %2 KiB (ulimit -v), and the game needs "
                          "%3 KiB")
        .arg(programName)
        .arg(space.rlim_cur / 1024)
        .arg(kLeastAddressSpace / 1024);
}

void fitMallocToAddressLimit()
{
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY)
        return;
    // Each thread's first allocation would reserve an arena of its own, 64 MiB of
    // address space, which a small ulimit -v soon runs out of (the libraries' own
    // threads then cannot start). Two arenas are plenty for the games' few threads.
    mallopt(M_ARENA_MAX, 2);
}

std::optional<int> checkBeforeQt(const QString& programName, int argc, char** argv)
{
    const auto endWith = [](const QString& line) {
        std::fputs(line.toLocal8Bit().append('\n').constData(), stderr);
        return 1;
    };
    if (const auto line = stackTooSmall(programName))
        return endWith(*line);
    if (const auto line = addressSpaceTooSmall(programName))
        return endWith(*line);
    ignoreUnusableScaleSettings(programName);
    fitMallocToAddressLimit();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString why = unusablePlatform(startPlatforms(argc, argv, env), availablePlatforms(argc, argv, env));
    if (!why.isEmpty())
        return endWith(QStringLiteral("%1: cannot open a window: %2").arg(programName, why));
    return std::nullopt;
}

void fitWindowToScreen(const QString& programName, const QWidget& window, char** originalArgv)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize room = screen->availableGeometry().size();
    const QSize size = window.size();
    if (size.width() <= room.width() && size.height() <= room.height())
        return;
    QStringList given;
    for (const char* variable : kScaleVariables) {
        if (qEnvironmentVariableIsSet(variable))
            given << QStringLiteral("%1=%2").arg(QLatin1String(variable), shown(qEnvironmentVariable(variable)));
    }
    if (given.isEmpty() || qEnvironmentVariableIsSet(kRestartedVariable))
        return;
    const qreal ratio = screen->devicePixelRatio();
    std::fprintf(stderr, "%s: %s is ignored: the window (%dx%d pixels) would be larger than the screen (%dx%d)\n",
                 programName.toLocal8Bit().constData(), given.join(QStringLiteral(", ")).toLocal8Bit().constData(),
                 qRound(size.width() * ratio), qRound(size.height() * ratio), qRound(room.width() * ratio),
                 qRound(room.height() * ratio));
    std::fflush(stderr);
    for (const char* variable : kScaleVariables)
        unsetenv(variable);
    setenv(kRestartedVariable, "1", 1);
    execv("/proc/self/exe", originalArgv);
    // Where the program cannot be started again it plays on as it is.
}

}  // namespace formkit
