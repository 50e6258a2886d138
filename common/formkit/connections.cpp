// SPDX-License-Identifier: MIT
#include "connections.h"

#include "startup.h"

#include <QFile>
#include <QProcessEnvironment>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace formkit {

namespace {

using Clock = std::chrono::steady_clock;

// A bus address that no connection can be made to, at once: the bus that did
// not answer is then left alone by Qt (a path below a file is never a socket).
constexpr const char* kNoBus = "unix:path=/dev/null/no-bus";

class Socket {
public:
    Socket() = default;
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // A local socket, by path or (a leading '@') in the abstract namespace.
    bool connect(const QByteArray& path, Clock::time_point deadline)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ < 0)
            return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const bool abstract = path.startsWith('@');
        const QByteArray name = abstract ? path.mid(1) : path;
        if (name.size() + 1 > qsizetype(sizeof address.sun_path))
            return false;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), name.constData(), size_t(name.size()));
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + (abstract ? 1 : 0));
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0)
            return true;
        if (errno != EINPROGRESS && errno != EAGAIN)
            return false;
        // A listener whose backlog is full leaves the connection pending.
        if (!wait(POLLOUT, deadline))
            return false;
        int error = 0;
        socklen_t size = sizeof error;
        return getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }

    bool send(const QByteArray& data, Clock::time_point deadline)
    {
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t n = ::send(fd_, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            if (!wait(POLLOUT, deadline))
                return false;
        }
        return true;
    }

    // Reads what has come, waiting until the deadline for something: false when
    // nothing came (silent) or the peer closed (then closed_ is set).
    bool receive(QByteArray& into, Clock::time_point deadline)
    {
        if (!wait(POLLIN, deadline))
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        into.append(buffer, n);
        return true;
    }

    bool closed() const { return closed_; }

private:
    bool wait(short events, Clock::time_point deadline)
    {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd entry{fd_, events, 0};
            const int n = ::poll(&entry, 1, int(left.count()));
            if (n > 0)
                return true;
            if (n < 0 && errno != EINTR)
                return false;
        }
    }

    int fd_ = -1;
    bool closed_ = false;
};

// ---------------------------------------------------------------- D-Bus, the little the probe says

void align(QByteArray& data, int to)
{
    while (data.size() % to)
        data.append('\0');
}

void appendUint32(QByteArray& data, quint32 value)
{
    align(data, 4);
    data.append(reinterpret_cast<const char*>(&value), 4);  // little-endian, as the header says
}

void appendField(QByteArray& fields, char code, char signature, const QByteArray& value)
{
    align(fields, 8);
    fields.append(code);
    fields.append('\1');
    fields.append(signature);
    fields.append('\0');
    appendUint32(fields, quint32(value.size()));
    fields.append(value);
    fields.append('\0');
}

QByteArray methodCall(quint32 serial, quint8 flags, const QByteArray& path, const QByteArray& destination,
                      const QByteArray& interface, const QByteArray& member)
{
    QByteArray fields;
    appendField(fields, 1, 'o', path);
    appendField(fields, 6, 's', destination);
    appendField(fields, 2, 's', interface);
    appendField(fields, 3, 's', member);
    QByteArray message("l\1", 2);
    message.append(char(flags));
    message.append('\1');
    appendUint32(message, 0);  // no body
    appendUint32(message, serial);
    appendUint32(message, quint32(fields.size()));
    message.append(fields);
    align(message, 8);
    return message;
}

// A little-endian number of the message, byte by byte (the caller has checked
// that the four bytes are there).
quint32 readUint32(const QByteArray& data, qsizetype at)
{
    const auto byte = [&data, at](int i) { return quint32(uchar(data.at(at + i))); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// One whole message at the front of `data`: its type, the serial it replies to
// and its body; false until it has all come (or when it is not little-endian).
struct Message {
    int type = 0;
    quint32 replySerial = 0;
    QByteArray body;
};

bool takeMessage(QByteArray& data, Message& message, bool& broken)
{
    if (data.size() < 16)
        return false;
    if (data[0] != 'l') {
        broken = true;
        return false;
    }
    const quint32 bodyLength = readUint32(data, 4);
    const quint32 fieldsLength = readUint32(data, 12);
    qsizetype headerEnd = 16 + qsizetype(fieldsLength);
    headerEnd = (headerEnd + 7) / 8 * 8;
    if (fieldsLength > (1u << 26) || bodyLength > (1u << 26)) {
        broken = true;
        return false;
    }
    if (data.size() < headerEnd + qsizetype(bodyLength))
        return false;
    message.type = data[1];
    message.replySerial = 0;
    // The header fields: (code, variant) structs, each at a multiple of 8.
    qsizetype at = 16;
    const qsizetype end = 16 + qsizetype(fieldsLength);
    while (at < end) {
        at = (at + 7) / 8 * 8;
        if (at + 3 > end)
            break;
        const char code = data[at];
        const int signatureLength = quint8(data[at + 1]);
        const char signature = signatureLength == 1 ? data[at + 2] : '\0';
        at += 2 + signatureLength + 1;
        if (signature == 'u') {
            at = (at + 3) / 4 * 4;
            if (code == 5 && at + 4 <= end)
                message.replySerial = readUint32(data, at);
            at += 4;
        } else if (signature == 's' || signature == 'o') {
            at = (at + 3) / 4 * 4;
            if (at + 4 > end)
                break;
            at += 4 + qsizetype(readUint32(data, at)) + 1;
        } else if (signature == 'g') {
            if (at >= end)
                break;
            at += 1 + quint8(data[at]) + 1;
        } else {
            break;  // no other kind of field comes before the body we read
        }
    }
    message.body = data.mid(headerEnd, bodyLength);
    data.remove(0, headerEnd + qsizetype(bodyLength));
    return true;
}

// The first local socket of a bus address list: "unix:path=..." or "unix:abstract=...".
QByteArray busSocket(const QByteArray& address)
{
    for (const QByteArray& entry : address.split(';')) {
        if (!entry.startsWith("unix:"))
            continue;
        for (const QByteArray& pair : entry.mid(5).split(',')) {
            const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(pair.indexOf('=') + 1));
            if (pair.startsWith("path="))
                return value;
            if (pair.startsWith("abstract="))
                return '@' + value;
        }
    }
    return {};
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

void say(const QString& line) { std::fputs(line.toLocal8Bit().append('\n').constData(), stderr); }

}  // namespace

Answer xServerAnswers(const QString& display, std::chrono::milliseconds within)
{
    // ":1", ":1.0", "unix:1": the local server's socket; any other host is Qt's to reach.
    QString number = display;
    if (number.startsWith(QLatin1String("unix:")))
        number = number.mid(4);
    if (!number.startsWith(QLatin1Char(':')))
        return Answer::Unreachable;
    number = number.mid(1).section(QLatin1Char('.'), 0, 0);
    bool ok = false;
    number.toUInt(&ok);
    if (!ok)
        return Answer::Unreachable;
    const QByteArray path = "/tmp/.X11-unix/X" + number.toLatin1();
    const auto deadline = Clock::now() + within;
    // As Xlib and xcb do on Linux: the abstract socket first, then the file.
    for (const QByteArray& socketPath : {'@' + path, path}) {
        Socket socket;
        if (!socket.connect(socketPath, deadline))
            continue;
        // The set-up request with no authorisation: any server answers it, with a
        // refusal where it wants a cookie.
        static const char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QByteArray reply;
        if (!socket.send(QByteArray(setup, sizeof setup), deadline))
            return Answer::Silent;
        return socket.receive(reply, deadline) || socket.closed() ? Answer::Answered : Answer::Silent;
    }
    return Answer::Unreachable;
}

Answer waylandAnswers(const QString& socketPath, std::chrono::milliseconds within)
{
    const auto deadline = Clock::now() + within;
    Socket socket;
    if (!socket.connect(QFile::encodeName(socketPath), deadline))
        return Answer::Unreachable;
    // wl_display.sync (object 1, request 0, 12 bytes) with the new callback 2.
    const quint32 sync[3] = {1, (12u << 16) | 0u, 2};
    QByteArray reply;
    if (!socket.send(QByteArray(reinterpret_cast<const char*>(sync), sizeof sync), deadline))
        return Answer::Silent;
    return socket.receive(reply, deadline) || socket.closed() ? Answer::Answered : Answer::Silent;
}

Answer busAnswers(const QByteArray& address, std::chrono::milliseconds within, QByteArray* a11yAddress)
{
    const QByteArray path = busSocket(address);
    const auto deadline = Clock::now() + within;
    Socket socket;
    if (path.isEmpty() || !socket.connect(path, deadline))
        return Answer::Unreachable;
    const QByteArray uid = QByteArray::number(qulonglong(getuid())).toHex();
    QByteArray received;
    if (!socket.send(QByteArray("\0AUTH EXTERNAL ", 15) + uid + "\r\n", deadline))
        return Answer::Silent;
    while (!received.contains("\r\n")) {
        if (!socket.receive(received, deadline))
            return socket.closed() ? Answer::Answered : Answer::Silent;
    }
    if (!received.startsWith("OK ") || !a11yAddress)
        return Answer::Answered;  // a refusal is an answer too
    // The bus, then whether the accessibility bus is served already (no
    // auto-start: only where a screen reader's desktop runs it, as Qt asks).
    constexpr quint8 kNoAutoStart = 0x2;
    const QByteArray calls = QByteArray("BEGIN\r\n") +
                             methodCall(1, 0, "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "org.freedesktop.DBus", "Hello") +
                             methodCall(2, kNoAutoStart, "/org/a11y/bus", "org.a11y.Bus", "org.a11y.Bus", "GetAddress");
    if (!socket.send(calls, deadline))
        return Answer::Silent;
    received.clear();
    for (;;) {
        Message message;
        bool broken = false;
        while (takeMessage(received, message, broken)) {
            // A reply (2) or an error (3) to the second call.
            if ((message.type == 2 || message.type == 3) && message.replySerial == 2) {
                if (message.type == 2 && message.body.size() >= 4) {
                    const quint32 length = readUint32(message.body, 0);
                    if (qsizetype(length) + 4 <= message.body.size())
                        *a11yAddress = message.body.mid(4, length);
                }
                return Answer::Answered;
            }
        }
        if (broken)
            return Answer::Answered;
        if (!socket.receive(received, deadline))
            return socket.closed() ? Answer::Answered : Answer::Silent;
    }
}

std::optional<int> boundConnections(const QString& programName, int argc, char** argv)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList platforms = startPlatforms(argc, argv, env);
    const QString seconds = QString::number(kAnswerWithin.count() / 1000.0);
    // The display: Qt tries the first platform, waiting on its server.
    if (!platforms.isEmpty()) {
        const QString& platform = platforms.front();
        Answer answer = Answer::Unreachable;
        if (platform == QLatin1String("xcb")) {
            QString display;
            for (int i = 1; i + 1 < argc; ++i) {
                const QByteArray arg(argv[i]);
                if (arg == "-display" || arg == "--display")
                    display = QString::fromLocal8Bit(argv[i + 1]);
            }
            if (display.isEmpty())
                display = env.value(QStringLiteral("DISPLAY"));
            answer = xServerAnswers(display);
            if (answer == Answer::Silent) {
                say(QStringLiteral("%1: cannot open a window: the X display %2 does not answer (waited %3 s)")
                        .arg(programName, quoted(display), seconds));
                return 1;
            }
        } else if (platform.startsWith(QLatin1String("wayland"))) {
            QString socket = env.value(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
            if (!socket.startsWith(QLatin1Char('/')))
                socket = env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QLatin1Char('/') + socket;
            if (!env.contains(QStringLiteral("WAYLAND_SOCKET")) && waylandAnswers(socket) == Answer::Silent) {
                say(QStringLiteral("%1: cannot open a window: the Wayland display %2 does not answer (waited %3 s)")
                        .arg(programName, quoted(socket), seconds));
                return 1;
            }
        }
    }
    // The buses the screen reader's bridge connects to as the first control is made.
    const QByteArray session = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (session.isEmpty())
        return std::nullopt;
    QByteArray a11y;
    if (busAnswers(session, kAnswerWithin, &a11y) == Answer::Silent) {
        say(QStringLiteral("%1: the session bus %2 does not answer (waited %3 s): the game starts without it, "
                           "so without the screen reader's bridge")
                .arg(programName, quoted(QString::fromLocal8Bit(session)), seconds));
        setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
        return std::nullopt;
    }
    if (!a11y.isEmpty() && busAnswers(a11y) == Answer::Silent) {
        say(QStringLiteral("%1: the accessibility bus %2 does not answer (waited %3 s): the game starts without "
                           "the screen reader's bridge")
                .arg(programName, quoted(QString::fromLocal8Bit(a11y)), seconds));
        setenv("AT_SPI_BUS_ADDRESS", kNoBus, 1);
    }
    return std::nullopt;
}

}  // namespace formkit
