// SPDX-License-Identifier: MIT
#include "platform.h"

#include <cstring>

namespace formkit {

namespace {
bool platformArgument(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-platform") == 0 || std::strcmp(arg, "--platform") == 0 ||
            std::strncmp(arg, "-platform=", 10) == 0 || std::strncmp(arg, "--platform=", 11) == 0)
            return true;
    }
    return false;
}
}  // namespace

QString platformForDesktop(int argc, char** argv, const QProcessEnvironment& env)
{
    if (platformArgument(argc, argv) || !env.value(QStringLiteral("QT_QPA_PLATFORM")).trimmed().isEmpty())
        return {};
    const auto gnome = [&](const char* name) {
        return env.value(QLatin1String(name)).contains(QLatin1String("gnome"), Qt::CaseInsensitive);
    };
    if (env.value(QStringLiteral("XDG_SESSION_TYPE")) != QLatin1String("wayland") ||
        !(gnome("XDG_CURRENT_DESKTOP") || gnome("XDG_SESSION_DESKTOP")) ||
        env.value(QStringLiteral("DISPLAY")).isEmpty())
        return {};
    return QStringLiteral("xcb;wayland");
}

void choosePlatform(int argc, char** argv)
{
    const QString chosen = platformForDesktop(argc, argv, QProcessEnvironment::systemEnvironment());
    if (!chosen.isEmpty())
        qputenv("QT_QPA_PLATFORM", chosen.toLatin1());
}

}  // namespace formkit
