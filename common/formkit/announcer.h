// SPDX-License-Identifier: MIT
#pragma once
// Speech for a screen reader: a short text said to whoever listens on the
// accessibility bus, with nothing drawn on the screen. Without a screen
// reader (accessibility off) nothing is made and nothing is sent.

#include <QWidget>

class QAccessibleInterface;
class QObject;

namespace formkit {

/// How a text waits its turn: polite after what the reader is saying, urgent at once.
enum class Urgency { Polite, Urgent };

/// Says texts to a screen reader on behalf of a window.
///
/// Qt 6.8 and later send an AT-SPI announcement. Older Qt has none, and screen
/// readers drop the text changes of labels, so the text is held by an invisible
/// child of the window whose role is notification and which is shown again with
/// each new text: a screen reader speaks a notification as it is shown.
class Announcer {
public:
    /// Says the text for the window (or the window holding owner); does nothing
    /// when accessibility is off or the text is empty.
    static void announce(QWidget* owner, const QString& text, Urgency urgency);
    /// What announce does once a screen reader listens (Qt tells whether one does
    /// only through the platform's own bridge).
    static void say(QWidget* owner, const QString& text, Urgency urgency);
};

/// The invisible holder of the last text announced on Qt before 6.8; one per
/// window, made at its first announcement. It takes no input and draws nothing.
class AnnouncementBox final : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementBox(QWidget* window);
    /// Holds the text and is shown again with it.
    void present(const QString& text);

    /// The accessible of an AnnouncementBox: role notification, named by its text.
    static QAccessibleInterface* accessibleFor(const QString& className, QObject* object);
};

}  // namespace formkit
