// SPDX-License-Identifier: MIT
#include "ibusengine.h"

#ifdef FORMKIT_HAVE_DBUS
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>
#endif

namespace formkit {

#ifdef FORMKIT_HAVE_DBUS
namespace {
// Where ibus writes its address for a display: the same file Qt's ibus input context reads.
QString addressFileEntry()
{
    QString display = qEnvironmentVariable("DISPLAY");
    QString host = QStringLiteral("unix");
    QString number;
    if (!display.isEmpty()) {
        const qsizetype colon = display.indexOf(u':');
        if (colon > 0)
            host = display.left(colon);
        number = display.mid(colon + 1).section(u'.', 0, 0);
    } else {
        number = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString file = config + QStringLiteral("/ibus/bus/") + QString::fromLatin1(QDBusConnection::localMachineId()) +
                         u'-' + host + u'-' + number;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.startsWith("IBUS_ADDRESS="))
            return QString::fromUtf8(line.mid(13));
    }
    return {};
}
}  // namespace

QString ibusGlobalEngine(int timeoutMs)
{
    QString address = qEnvironmentVariable("IBUS_ADDRESS");
    if (address.isEmpty())
        address = addressFileEntry();
    if (address.isEmpty())
        return {};
    const QString name = QStringLiteral("formkit-ibus-") + QUuid::createUuid().toString(QUuid::Id128);
    QString engine;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.IBus"), QStringLiteral("/org/freedesktop/IBus"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            call << QStringLiteral("org.freedesktop.IBus") << QStringLiteral("GlobalEngine");
            const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                // A variant holding a variant holding the engine's description,
                // (s a{sv} s ...): its type name, attachments, then its name.
                QVariant value = reply.arguments().front();
                while (value.canConvert<QDBusVariant>())
                    value = value.value<QDBusVariant>().variant();
                if (value.canConvert<QDBusArgument>()) {
                    const QDBusArgument description = value.value<QDBusArgument>();
                    if (description.currentType() == QDBusArgument::StructureType) {
                        QString typeName;
                        description.beginStructure();
                        description >> typeName;
                        description.beginMap();
                        while (!description.atEnd()) {
                            QString key;
                            QDBusVariant attachment;
                            description.beginMapEntry();
                            description >> key >> attachment;
                            description.endMapEntry();
                        }
                        description.endMap();
                        description >> engine;
                    }
                }
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return engine;
}
#else
QString ibusGlobalEngine(int) { return {}; }
#endif

}  // namespace formkit
