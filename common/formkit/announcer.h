// SPDX-License-Identifier: MIT
#pragma once
// Speech for a screen reader: a short text said to whoever listens on the
// accessibility bus, with nothing drawn on the screen. Without a screen
// reader (accessibility off) nothing is made and nothing is sent.

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAccessibleInterface;
class QObject;

namespace formkit {

class Services;
class TimeSource;
class TimerDriver;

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
/// have been said. The notifications sit in an invisible status bar: Orca says
/// the role of a notification ("notification", in Japanese 通知, which Debian's
/// voice reads as two unknown characters) before its text, except in a status bar.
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

/// About how long Debian's Japanese voice (espeak-ng at its default rate, as
/// speech-dispatcher drives it) takes to say the text, in milliseconds, the
/// silence after it included: a mora about 110 ms, a comma 260 and a full stop
/// 420 more, a digit 300 (a zero 60), a Latin letter 300, a kanji 900 (the voice
/// names it as an unknown character), and 450 for the start and the end.
int speakingMs(const QString& text);

/// What a window says to a screen reader, at the pace a voice can say it.
///
/// Screen readers queue what they are given and say it in turn (Orca with
/// speech-dispatcher; a key press throws the queue away): what comes faster than
/// it can be said falls further and further behind the game. A phrase is handed
/// on at once when the voice is free (by speakingMs() of what went before, or a
/// key pressed since, which silences the reader); else it waits, and what has
/// waited is handed on together, as one phrase (joined by commas), when the voice
/// is free again. A phrase of a topic that is still waiting is replaced by the
/// newer one, which then waits from now (what the older told is not said). The text
/// is made as it is handed on, so a phrase that waited tells the game as it is
/// then (and an empty text says nothing).
class PacedSpeech final : public QObject {
    Q_OBJECT
public:
    PacedSpeech(QWidget* window, TimeSource& time, Services& services);
    ~PacedSpeech() override;

    /// A topic of its own: never replaced.
    static constexpr int kOwnTopic = -1;

    void say(const QString& text, Urgency urgency = Urgency::Polite);
    void say(int topic, std::function<QString()> make, Urgency urgency = Urgency::Polite);
    /// Forgets what waits (the game has ended: nothing more about it is said).
    void drop();
    /// Hands on what waits now: the program is about to hold still, and the reader's
    /// queue says it meanwhile.
    void flush();
    /// Whether a phrase waits for the voice.
    bool waiting() const { return !waiting_.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Waiting {
        int topic;
        std::function<QString()> make;
        Urgency urgency;
        std::int64_t since;
    };
    void handOnWaiting();
    void handOn(const QString& text, Urgency urgency, int heldMs);

    QWidget* window_;
    TimeSource& time_;
    Services& services_;
    std::unique_ptr<TimerDriver> timer_;
    std::vector<Waiting> waiting_;
    std::int64_t busyUntil_ = 0;
};

/// Runs change with no accessibility event of object (a control the program
/// changes where nobody needs to hear it, as a box it empties) sent to a screen
/// reader; every other object's events go on as they come.
/// Nested calls hold back each object named, the inner ones as the outer.
void withoutAccessibleEvents(QObject* object, const std::function<void()>& change);

/// Runs change with the accessibility events of object held back, then sends them
/// as they came if heard() says so (a change that the program undid at once, as a
/// word committed into a box that is emptied for it, is worth nobody's hearing).
void withAccessibleEventsIf(QObject* object, const std::function<void()>& change, const std::function<bool()>& heard);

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

/// The invisible status bar that holds a window's notifications (before Qt 6.8);
/// made with the first, shown from then on. It takes no input and draws nothing.
class AnnouncementBar final : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementBar(QWidget* window);
    /// The accessible of an AnnouncementBar: role status bar.
    static QAccessibleInterface* accessibleFor(const QString& className, QObject* object);
};

/// The invisible holder of a text announced on Qt before 6.8; up to
/// Announcer::kBoxes per window, made as they are first needed. It takes no
/// input and draws nothing.
class AnnouncementBox final : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementBox(AnnouncementBar* bar);
    /// Holds the text and is shown again with it; serial orders the texts said.
    void present(const QString& text, quint64 serial);
    quint64 serial() const { return serial_; }

    /// The accessible of an AnnouncementBox: role notification, named by its text.
    static QAccessibleInterface* accessibleFor(const QString& className, QObject* object);

private:
    quint64 serial_ = 0;
};

}  // namespace formkit
