// SPDX-License-Identifier: MIT
#pragma once
// Speech for a screen reader: a short text said to whoever listens on the
// accessibility bus, with nothing drawn on the screen. Without a screen
// reader (accessibility off) nothing is made and nothing is sent.

#include <QStringList>
#include <QWidget>

class QAccessibleInterface;
class QObject;

namespace formkit {

/// Called before the application is made. Qt's accessibility bridge asks the desktop
/// once, as it starts, whether a screen reader runs (Qt 6.4 never again; a bridge left
/// off cannot be started later from the program), so a game started before the reader
/// would stay silent: the bridge joins the accessibility bus from the start instead, as
/// GTK programs do, and a reader started later finds the game. Before Qt 6.8 only, and
/// never against the environment's own QT_LINUX_ACCESSIBILITY_ALWAYS_ON.
void stayInReachOfLaterReaders();

/// How a text waits its turn: polite after what the reader is saying, urgent at once.
enum class Urgency { Polite, Urgent };

/// Says texts to a screen reader on behalf of a window.
///
/// Qt 6.8 and later send an AT-SPI announcement. Older Qt has none, and screen
/// readers drop the text changes of labels, so the text is held by an invisible
/// child of the window whose role is notification and which is shown again with
/// each new text: a screen reader speaks a notification as it is shown. A reader
/// reads the name when it comes to the event, which may be after the next
/// announcements: each text keeps a notification of its own until kBoxes more
/// have been said.
class AnnouncementBox;

class Announcer {
public:
    /// Says the text for the window (or the window holding owner); does nothing
    /// when accessibility is off or the text is empty.
    static void announce(QWidget* owner, const QString& text, Urgency urgency);
    /// What announce does once a screen reader listens (Qt tells whether one does
    /// only through the platform's own bridge).
    static void say(QWidget* owner, const QString& text, Urgency urgency);

    /// How many notifications a window holds before the oldest is used again.
    static constexpr int kBoxes = 8;

    /// Shows the text at once in a new notification of the window, or in the one
    /// that held a text longest ago (before Qt 6.8).
    static void present(QWidget* window, const QString& text);
};

/// The texts said for a window in one turn of the event loop, shown as one when
/// the turn is over (before Qt 6.8): a reader reads a notification's name only as
/// it comes to the event, and within one turn (a tick that misses twice, with a
/// pause between) the program answers no reader at all.
class AnnouncementQueue final : public QObject {
    Q_OBJECT
public:
    explicit AnnouncementQueue(QWidget* window);
    void add(const QString& text);

private:
    QWidget* window_;
    QStringList pending_;
};

/// The invisible holder of a text announced on Qt before 6.8; up to
/// Announcer::kBoxes per window, made as they are first needed. It takes no
/// input and draws nothing.
class AnnouncementBox final : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementBox(QWidget* window);
    /// Holds the text and is shown again with it; serial orders the texts said.
    void present(const QString& text, quint64 serial);
    quint64 serial() const { return serial_; }

    /// The accessible of an AnnouncementBox: role notification, named by its text.
    static QAccessibleInterface* accessibleFor(const QString& className, QObject* object);

private:
    quint64 serial_ = 0;
};

}  // namespace formkit
