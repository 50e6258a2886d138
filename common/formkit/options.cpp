// SPDX-License-Identifier: MIT
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// packaging/CMakeLists.txt gives these from the project's version, LICENSE and home.
#ifndef FORMKIT_VERSION
#define FORMKIT_VERSION "unknown"
#endif
#ifndef FORMKIT_COPYRIGHT
#define FORMKIT_COPYRIGHT ""
#endif
#ifndef FORMKIT_HOMEPAGE
#define FORMKIT_HOMEPAGE ""
#endif

namespace formkit {

namespace {

// The options QApplication and its X11 and Wayland platforms take out of argv
// themselves (with one dash or two); the rest of Qt's start-up is theirs.
const QStringList kQtOptionsWithValue = {
    QStringLiteral("platform"),   QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),     QStringLiteral("qwindowgeometry"),    QStringLiteral("geometry"),
    QStringLiteral("qwindowtitle"), QStringLiteral("title"),            QStringLiteral("qwindowicon"),
    QStringLiteral("icon"),       QStringLiteral("session"),            QStringLiteral("style"),
    QStringLiteral("stylesheet"), QStringLiteral("display"),            QStringLiteral("name"),
    QStringLiteral("qmljsdebugger"),
};
// Taken by Qt, but refused here: Qt's X11 platform crashes on a visual the
// screen lacks (-visual 0x99), which nothing can tell before it connects.
const QStringList kQtOptionsRefused = {QStringLiteral("visual")};
const QStringList kQtFlags = {
    QStringLiteral("reverse"), QStringLiteral("testability"), QStringLiteral("widgetcount"),
    QStringLiteral("nograb"),  QStringLiteral("dograb"),      QStringLiteral("qdevel"),
    QStringLiteral("qdebug"),
};
// Of those, the ones Qt also reads as -name=value.
const QStringList kQtJoinedValue = {QStringLiteral("style"), QStringLiteral("stylesheet"),
                                    QStringLiteral("qmljsdebugger")};

QString usage(const QString& program)
{
    return QStringLiteral("Usage: %1 [--help] [--version] [Qt options such as -platform NAME]\n").arg(program);
}

QString help(const QString& program)
{
    QString text = usage(program);
    text += QStringLiteral(
                "Starts the game %1, one of the Japanese desktop games, in a window of its own.\n"
                "The game takes no arguments; how to play it is told in its manual page: man 6 %1\n"
                "(in Japanese with LANG=ja_JP.UTF-8).\n"
                "\n"
                "  -h, --help       print this help and exit\n"
                "      --version    print the version and exit\n"
                "\n"
                "Qt's own options are passed on to Qt, among them:\n"
                "  -platform NAME   the window system: xcb (X11), wayland or offscreen\n"
                "  -display NAME    the X display to open (as DISPLAY)\n"
                "  -style NAME      the widget style, such as Fusion\n")
                .arg(program);
    if (const QString home = QStringLiteral(FORMKIT_HOMEPAGE); !home.isEmpty())
        text += QStringLiteral("\nReport faults at %1/issues\n").arg(home);
    return text;
}

QString version(const QString& program)
{
    QString text = QStringLiteral("%1 %2\n").arg(program, QStringLiteral(FORMKIT_VERSION));
    if (const QString holders = QStringLiteral(FORMKIT_COPYRIGHT); !holders.isEmpty())
        text += QStringLiteral("Copyright (c) %1\n").arg(holders);
    text += QStringLiteral("Released under the MIT licence: there is no warranty.\n");
    return text;
}

// An argument as it is echoed in a message: control characters (an ESC would
// reach the terminal and drive it) and the backslash written as escapes.
QString echoed(const QString& argument)
{
    QString text;
    for (const QChar c : argument) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            text += QStringLiteral("\\\\");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            text += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

CommandLineAnswer refuse(const QString& program, const QString& what)
{
    return {2, QString(), QStringLiteral("%1: %2\n").arg(program, what) + usage(program)};
}

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(const QString& programName, const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // "--" ends the options: the game takes no argument after it either.
        if (argument == QLatin1String("--")) {
            if (i + 1 < arguments.size())
                return refuse(programName,
                              QStringLiteral("unexpected argument '%1'").arg(echoed(arguments[i + 1])));
            return std::nullopt;
        }
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help") ||
            argument == QLatin1String("-help"))
            return CommandLineAnswer{0, help(programName), QString()};
        if (argument == QLatin1String("--version") || argument == QLatin1String("-version"))
            return CommandLineAnswer{0, version(programName), QString()};
        if (argument.size() < 2 || !argument.startsWith(u'-'))
            return refuse(programName, QStringLiteral("unexpected argument '%1'").arg(echoed(argument)));
        // Qt reads a leading "--" as "-".
        const QString option = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (kQtFlags.contains(option))
            continue;
        if (kQtOptionsRefused.contains(option.section(u'=', 0, 0)))
            return refuse(programName, QStringLiteral("the option '%1' is not taken: Qt crashes on an X visual the "
                                                      "screen lacks")
                                           .arg(echoed(argument)));
        if (kQtOptionsWithValue.contains(option)) {
            if (++i == arguments.size())
                return refuse(programName, QStringLiteral("the option '%1' needs a value").arg(echoed(argument)));
            continue;
        }
        const qsizetype equals = option.indexOf(u'=');
        if (equals > 0 && kQtJoinedValue.contains(option.left(equals)))
            continue;
        return refuse(programName, QStringLiteral("unknown option '%1'").arg(echoed(argument)));
    }
    return std::nullopt;
}

std::optional<int> handleCommandLine(const QString& programName, int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto answer = answerCommandLine(programName, arguments);
    if (!answer)
        return std::nullopt;
    std::fputs(answer->err.toLocal8Bit().constData(), stderr);
    if (answer->out.isEmpty())
        return answer->status;
    // The help piped into a closed or full stream, or a pipe closed early (with
    // SIGPIPE ignored), is a failure said on stderr, as in any GNU tool.
    errno = 0;
    const QByteArray out = answer->out.toLocal8Bit();
    const bool written = std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size());
    if (std::fflush(stdout) != 0 || !written || std::ferror(stdout)) {
        const int error = errno;
        std::fprintf(stderr, "%s: write error%s%s\n", programName.toLocal8Bit().constData(), error ? ": " : "",
                     error ? std::strerror(error) : "");
        return 1;
    }
    return answer->status;
}

}  // namespace formkit
