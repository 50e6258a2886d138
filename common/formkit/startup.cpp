// SPDX-License-Identifier: MIT
#include "startup.h"

#include "look.h"
#include "services.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QGlyphRun>
#include <QMutex>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace formkit {

namespace {

// The value of an option Qt reads from the command line ("-platform x", "--display=x").
QString argumentValue(int argc, char** argv, const char* option)
{
    const QByteArray single = QByteArray("-") + option;
    const QByteArray twice = QByteArray("--") + option;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if ((arg == single || arg == twice) && i + 1 < argc)
            return QString::fromLocal8Bit(argv[i + 1]);
        if (arg.startsWith(single + '=') || arg.startsWith(twice + '='))
            return QString::fromLocal8Bit(arg.mid(arg.indexOf('=') + 1));
    }
    return {};
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString describeDisplay(const QString& platform, int argc, char** argv, const QProcessEnvironment& env)
{
    if (platform == QLatin1String("xcb")) {
        QString display = argumentValue(argc, argv, "display");
        if (display.isEmpty())
            display = env.value(QStringLiteral("DISPLAY"));
        return display.isEmpty() ? QStringLiteral("the X display (DISPLAY is not set)")
                                 : QStringLiteral("the X display ") + quoted(display);
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        const QString name = env.value(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
        if (name.startsWith(QLatin1Char('/')))
            return QStringLiteral("the Wayland display ") + quoted(name);
        if (runtime.isEmpty())
            return QStringLiteral("the Wayland display %1 (XDG_RUNTIME_DIR is not set)").arg(quoted(name));
        return QStringLiteral("the Wayland display %1 in %2").arg(quoted(name), quoted(runtime));
    }
    return QStringLiteral("the display of Qt's %1 platform").arg(quoted(platform));
}

// Qt takes one message handler, a plain function: the guard that is active is
// kept here for it, with the messages it holds back.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

struct ActiveGuard {
    QString line;  // what to print should the start fail
    QtMessageHandler previous = nullptr;
    QMutex lock;
    std::vector<HeldMessage> held;
};

ActiveGuard* activeGuard = nullptr;

// The program that ends when Qt cannot make a thread, and the handler it had before.
struct ThreadWatch {
    QString programName;
    QtMessageHandler previous = nullptr;
};
ThreadWatch* threadWatch = nullptr;

// Qt says so in a warning, then goes on as if the thread ran: a connection to the
// session bus, for one, waits for its thread for ever.
void endIfNoThread(const QString& text)
{
    if (!threadWatch || !text.startsWith(QLatin1String("QThread::start: Thread creation error")))
        return;
    const qsizetype open = text.indexOf(QLatin1Char('('));
    QString line = threadWatch->programName + QStringLiteral(": cannot start: no thread can be made");
    if (open >= 0)
        line += QStringLiteral(" ") + text.mid(open);
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        line += QStringLiteral("; the address space is limited to %1 KiB (ulimit -v)").arg(space.rlim_cur / 1024);
    std::fputs(line.toLocal8Bit().append('\n').constData(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

// Where memory runs out (a small ulimit -v), an allocation would throw into Qt,
// which cannot carry on from there and aborts: say it in one line and end.
void endOutOfMemory()
{
    std::fputs(threadWatch->programName.toLocal8Bit().append(": cannot go on: out of memory").constData(), stderr);
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        std::fprintf(stderr, "; the address space is limited to %llu KiB (ulimit -v)",
                     static_cast<unsigned long long>(space.rlim_cur / 1024));
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

void passOnOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    endIfNoThread(text);
    if (threadWatch->previous)
        threadWatch->previous(type, context, text);
    else
        std::fputs(qFormatLogMessage(type, context, text).toLocal8Bit().append('\n').constData(), stderr);
}

void holdOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    endIfNoThread(text);
    ActiveGuard& guard = *activeGuard;
    QMutexLocker locker(&guard.lock);
    if (type == QtFatalMsg) {
        // The only fatal message of a start is Qt finding no platform it can open.
        std::fputs(guard.line.toLocal8Bit().append('\n').constData(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    guard.held.push_back({type, context.file, context.function, context.category, context.line, text});
}

}  // namespace

QStringList startPlatforms(int argc, char** argv, const QProcessEnvironment& env)
{
    QString list = argumentValue(argc, argv, "platform");
    if (list.isEmpty())
        list = env.value(QStringLiteral("QT_QPA_PLATFORM"));
    QStringList platforms;
    for (const QString& entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        platforms << entry.section(QLatin1Char(':'), 0, 0).trimmed();
    platforms.removeAll(QString());
    if (!platforms.isEmpty())
        return platforms;
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    // Qt 6 prefers Wayland in any Wayland session, GNOME's too (Qt 5 kept X11 there).
    if (env.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland"))
        return {QStringLiteral("wayland"), QStringLiteral("xcb")};
    return {QStringLiteral("xcb")};
#else
    return {};
#endif
}

QString unreachableDisplay(const QStringList& platforms, int argc, char** argv, const QProcessEnvironment& env)
{
    QStringList displays;
    for (const QString& platform : platforms) {
        const QString display = describeDisplay(platform, argc, argv, env);
        if (!displays.contains(display))
            displays << display;
    }
    if (displays.isEmpty())
        return QStringLiteral("the desktop cannot be reached");
    if (displays.size() == 1)
        return displays.front() + QStringLiteral(" cannot be reached");
    const QString last = displays.takeLast();
    return QStringLiteral("neither %1 nor %2 can be reached").arg(displays.join(QStringLiteral(", nor ")), last);
}

DisplayGuard::DisplayGuard(const QString& programName, int argc, char** argv)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    activeGuard = new ActiveGuard;
    activeGuard->line = QStringLiteral("%1: cannot open a window: %2")
                            .arg(programName, unreachableDisplay(startPlatforms(argc, argv, env), argc, argv, env));
    activeGuard->previous = qInstallMessageHandler(holdOrFail);
}

DisplayGuard::~DisplayGuard()
{
    qInstallMessageHandler(activeGuard->previous);
    ActiveGuard* guard = std::exchange(activeGuard, nullptr);
    for (const HeldMessage& m : guard->held) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(), m.category.constData());
        if (guard->previous)
            guard->previous(m.type, context, m.text);
        else
            std::fputs(qFormatLogMessage(m.type, context, m.text).toLocal8Bit().append('\n').constData(), stderr);
    }
    delete guard;
}

QString undrawableScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() >= 16)
        return {};
    return QStringLiteral("the screen has a colour depth of %1 bits, and Qt draws only on 16 bits and more")
        .arg(screen->depth());
}

void endWhenNoThreadCanBeMade(const QString& programName)
{
    if (threadWatch)
        return;
    threadWatch = new ThreadWatch{programName, nullptr};  // for the program's life
    threadWatch->previous = qInstallMessageHandler(passOnOrEnd);
    std::set_new_handler(endOutOfMemory);
}

namespace {
// Kana, kanji and full-width forms of the games' captions.
const QString kJapaneseSample = QString::fromUtf16(u"すこあスタート点とった糸冬り掛け金蝿矢印\uFF5E\u3000");

// Whether a face, with the fonts the system falls back to, has a glyph for every
// character of the text: what it cannot draw it draws as a box (glyph 0).
bool drawsWhole(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty())
        return false;
    for (const QGlyphRun& run : runs) {
        if (!run.rawFont().isValid())
            return false;
        for (quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0)
                return false;
        }
    }
    return true;
}

// Whether the face the gothic maps to has every character itself. Where it has
// (the usual case) no fallback font need be looked for: laying text out with
// fallbacks has Qt sort every installed font, milliseconds and megabytes at the
// start of every game.
bool faceHasEvery(const QFont& font, const QString& text)
{
    const QRawFont face = QRawFont::fromFont(font, QFontDatabase::Japanese);
    if (!face.isValid())
        return false;
    const QList<uint> characters = text.toUcs4();
    return std::all_of(characters.begin(), characters.end(),
                       [&face](uint character) { return face.supportsCharacter(character); });
}
}  // namespace

namespace {
// What the program says, once at start, when no installed font draws Japanese
// text: the game's texts show as boxes, and which package to install. Empty
// when a font does. Written in plain Latin letters, which such a machine draws.
QString missingFontNotice()
{
    // With no font at all Qt draws from a stand-in that maps every character to
    // some box: ask the font database first.
    const QFont font = gothic(12.0);
    if (!QFontDatabase::families(QFontDatabase::Japanese).isEmpty() &&
        (faceHasEvery(font, kJapaneseSample) || drawsWhole(font, kJapaneseSample)))
        return {};
    return QStringLiteral("No font for Japanese text is installed, so the game's texts show as boxes. "
                          "Install one, for instance the package fonts-ipafont-gothic or fonts-noto-cjk "
                          "(Debian, Ubuntu), and start the game again.");
}
}  // namespace

void announceMissingFont(const QString& programName, Services& services, QWidget* window)
{
    const QString notice = missingFontNotice();
    if (notice.isEmpty())
        return;
    std::fputs((programName + QStringLiteral(": ") + notice).toLocal8Bit().append('\n').constData(), stderr);
    std::fflush(stderr);
    QTimer::singleShot(0, window, [&services, window, notice] { services.messageBox(window, notice); });
}

}  // namespace formkit
