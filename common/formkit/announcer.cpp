// SPDX-License-Identifier: MIT
#include "announcer.h"

#include "services.h"
#include "timesource.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QVersionNumber>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <vector>

namespace formkit {

int speakingMs(const QString& text)
{
    int ms = 450;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'、':
        case u',': ms += 260; continue;
        case u'。':
        case u'.':
        case u'!':
        case u'?': ms += 420; continue;
        // Small kana join the mora before them.
        case u'ぁ':
        case u'ぃ':
        case u'ぅ':
        case u'ぇ':
        case u'ぉ':
        case u'ゃ':
        case u'ゅ':
        case u'ょ':
        case u'ァ':
        case u'ィ':
        case u'ゥ':
        case u'ェ':
        case u'ォ':
        case u'ャ':
        case u'ュ':
        case u'ョ': continue;
        }
        if ((u >= 0x3041 && u <= 0x3096) || (u >= 0x30A1 && u <= 0x30FC))
            ms += 110;
        else if (u == u'0')
            ms += 60;
        else if (u >= u'1' && u <= u'9')
            ms += 300;
        else if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
            ms += 300;
        else if (u >= 0x4E00 && u <= 0x9FFF)
            ms += 900;
    }
    return ms;
}

PacedSpeech::PacedSpeech(QWidget* window, TimeSource& time, Services& services)
    : window_(window),
      time_(time),
      services_(services),
      timer_(time.makeSpeechTimer([this] {
          timer_->stop();
          handOnWaiting();
      }))
{
    // A key silences the reader: it is watched wherever it goes.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

PacedSpeech::~PacedSpeech() = default;

void PacedSpeech::say(const QString& text, Urgency urgency)
{
    say(
        kOwnTopic, [text] { return text; }, urgency);
}

void PacedSpeech::say(int topic, std::function<QString()> make, Urgency urgency)
{
    const std::int64_t now = time_.nowMs();
    if (waiting_.empty() && now >= busyUntil_) {
        handOn(make(), urgency, 0);
        return;
    }
    if (topic != kOwnTopic) {
        for (Waiting& waiting : waiting_) {
            if (waiting.topic == topic) {
                // What it told is old news: the phrase tells what happened now.
                waiting.make = std::move(make);
                waiting.urgency = urgency;
                waiting.since = now;
                return;
            }
        }
    }
    if (waiting_.empty())
        timer_->start(int(std::max<std::int64_t>(1, busyUntil_ - now)));
    waiting_.push_back({topic, std::move(make), urgency, now});
}

void PacedSpeech::drop()
{
    waiting_.clear();
    timer_->stop();
}

void PacedSpeech::flush()
{
    timer_->stop();
    handOnWaiting();
}

void PacedSpeech::handOnWaiting()
{
    const std::vector<Waiting> waited = std::move(waiting_);
    waiting_.clear();
    const std::int64_t now = time_.nowMs();
    QStringList texts;
    Urgency urgency = Urgency::Polite;
    std::int64_t since = now;
    for (const Waiting& waiting : waited) {
        const QString text = waiting.make();
        if (text.isEmpty())
            continue;
        texts << text;
        since = std::min(since, waiting.since);
        if (waiting.urgency == Urgency::Urgent)
            urgency = Urgency::Urgent;
    }
    handOn(texts.join(QStringLiteral("、")), urgency, int(now - since));
}

void PacedSpeech::handOn(const QString& text, Urgency urgency, int heldMs)
{
    if (text.isEmpty())
        return;
    services_.announceHeld(window_, text, urgency, heldMs);
    // Handed on while the voice is busy (flush), it is said after what it says now.
    busyUntil_ = std::max(busyUntil_, time_.nowMs()) + speakingMs(text);
}

bool PacedSpeech::eventFilter(QObject* watched, QEvent* event)
{
    // Keys an input method takes (roded's box) come as its commits alone, one for a
    // word of many keys: they are paced by the voice as the rest.
    if (event->type() == QEvent::KeyPress) {
        // The reader stops talking and forgets its queue at a key: the voice is free,
        // for what the key brings first, then for what waits.
        busyUntil_ = std::min(busyUntil_, time_.nowMs());
        if (!waiting_.empty())
            timer_->start(1);
    }
    return QObject::eventFilter(watched, event);
}

namespace {
// The objects whose events are held back now, innermost last, each with the events
// kept for it (when they may be sent after all), and the handler that was there
// before the outermost.
struct Hold {
    QObject* object;
    bool keep;
    std::vector<std::unique_ptr<QAccessibleEvent>> kept;
};
std::vector<Hold*> holds;
QAccessible::UpdateHandler handlerBefore = nullptr;

// A copy of an event a control sent, to be sent later as it was: the kinds that carry
// more than their type are those of text and value controls (a table's model changes
// are never held).
std::unique_ptr<QAccessibleEvent> copyOf(QAccessibleEvent* event)
{
    QObject* object = event->object();
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        return std::make_unique<QAccessibleTextInsertEvent>(object, e->changePosition(), e->textInserted());
    }
    case QAccessible::TextRemoved: {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        return std::make_unique<QAccessibleTextRemoveEvent>(object, e->changePosition(), e->textRemoved());
    }
    case QAccessible::TextUpdated: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        return std::make_unique<QAccessibleTextUpdateEvent>(object, e->changePosition(), e->textRemoved(),
                                                            e->textInserted());
    }
    case QAccessible::TextCaretMoved: {
        auto* e = static_cast<QAccessibleTextCursorEvent*>(event);
        return std::make_unique<QAccessibleTextCursorEvent>(object, e->cursorPosition());
    }
    case QAccessible::TextSelectionChanged: {
        auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
        return std::make_unique<QAccessibleTextSelectionEvent>(object, e->selectionStart(), e->selectionEnd());
    }
    case QAccessible::ValueChanged: {
        auto* e = static_cast<QAccessibleValueChangeEvent*>(event);
        return std::make_unique<QAccessibleValueChangeEvent>(object, e->value());
    }
    case QAccessible::StateChanged: {
        auto* e = static_cast<QAccessibleStateChangeEvent*>(event);
        return std::make_unique<QAccessibleStateChangeEvent>(object, e->changedStates());
    }
    default: return std::make_unique<QAccessibleEvent>(object, event->type());
    }
}

void toBridge(QAccessibleEvent* event)
{
    if (handlerBefore) {
        handlerBefore(event);
        return;
    }
    // No handler of its own: Qt hands the event to the platform's bridge.
    QAccessible::UpdateHandler ours = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(ours);
}

void passAllBut(QAccessibleEvent* event)
{
    QObject* object = event->object();
    for (auto it = holds.rbegin(); object && it != holds.rend(); ++it) {
        if ((*it)->object == object) {
            if ((*it)->keep)
                (*it)->kept.push_back(copyOf(event));
            return;
        }
    }
    toBridge(event);
}

// Runs change with object's events held; they are kept for the caller when keep.
void holding(Hold& hold, const std::function<void()>& change)
{
    if (holds.empty())
        handlerBefore = QAccessible::installUpdateHandler(&passAllBut);
    holds.push_back(&hold);
    change();
    holds.pop_back();
    if (holds.empty()) {
        QAccessible::installUpdateHandler(handlerBefore);
        handlerBefore = nullptr;
    }
}
}  // namespace

void withoutAccessibleEvents(QObject* object, const std::function<void()>& change)
{
    if (!QAccessible::isActive()) {
        change();
        return;
    }
    Hold hold{object, false, {}};
    holding(hold, change);
}

void withAccessibleEventsIf(QObject* object, const std::function<void()>& change, const std::function<bool()>& heard)
{
    if (!QAccessible::isActive()) {
        change();
        return;
    }
    Hold hold{object, true, {}};
    holding(hold, change);
    if (!heard())
        return;
    // Sent now as they came, to whatever hears them: an enclosing hold of the same
    // object, or the bridge.
    for (auto& event : hold.kept)
        QAccessible::updateAccessibility(event.get());
}

void stayInReachOfLaterReaders()
{
    // The bridge reads the variable when it is first asked for, after the application is made.
    if (QLibraryInfo::version() < QVersionNumber(6, 8) && !qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

void Announcer::announce(QWidget* owner, const QString& text, Urgency urgency)
{
    // Checked first: a game without a screen reader pays one call and makes nothing.
    if (QAccessible::isActive())
        say(owner, text, urgency);
}

void Announcer::say(QWidget* owner, const QString& text, Urgency urgency)
{
    if (!owner || text.isEmpty())
        return;
    QWidget* window = owner->window();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(window, text);
    event.setPoliteness(urgency == Urgency::Urgent ? QAccessible::AnnouncementPoliteness::Assertive
                                                   : QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
#else
    // The notification a reader speaks as it is shown interrupts whatever it said
    // before: both urgencies sound alike here.
    Q_UNUSED(urgency);
    auto* queue = window->findChild<AnnouncementQueue*>(QString(), Qt::FindDirectChildrenOnly);
    if (!queue)
        queue = new AnnouncementQueue(window);
    queue->add(text);
#endif
}

AnnouncementQueue::AnnouncementQueue(QWidget* window) : QObject(window), window_(window) {}

void AnnouncementQueue::add(const QString& text)
{
    if (pending_.isEmpty())
        QTimer::singleShot(0, this, [this] {
            const QString said = pending_.join(QStringLiteral("。"));
            pending_.clear();
            Announcer::present(window_, said);
        });
    pending_ << text;
}

void Announcer::present(QWidget* window, const QString& text)
{
    auto* bar = window->findChild<AnnouncementBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = new AnnouncementBar(window);
    const auto boxes = bar->findChildren<AnnouncementBox*>(QString(), Qt::FindDirectChildrenOnly);
    AnnouncementBox* oldest = nullptr;
    quint64 last = 0;
    for (AnnouncementBox* box : boxes) {
        last = std::max(last, box->serial());
        if (!oldest || box->serial() < oldest->serial())
            oldest = box;
    }
    AnnouncementBox* box = boxes.size() < kBoxes ? new AnnouncementBox(bar) : oldest;
    box->present(text, last + 1);
}

AnnouncementBar::AnnouncementBar(QWidget* window) : QWidget(window)
{
    QAccessible::installFactory(&AnnouncementBar::accessibleFor);
    setObjectName(QStringLiteral("formkit_announcements"));
    // One pixel in the corner, under the window's own controls, never painted and
    // never in the way of a click or the focus; shown, so that what it holds can be.
    setGeometry(0, 0, 1, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    lower();
    show();
}

QAccessibleInterface* AnnouncementBar::accessibleFor(const QString& className, QObject* object)
{
    if (className != QLatin1String("formkit::AnnouncementBar") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
}

AnnouncementBox::AnnouncementBox(AnnouncementBar* bar) : QWidget(bar)
{
    QAccessible::installFactory(&AnnouncementBox::accessibleFor);
    setObjectName(QStringLiteral("formkit_announcement"));
    // One pixel in the corner, under the window's own controls, never painted and
    // never in the way of a click or the focus.
    setGeometry(0, 0, 1, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    lower();
    hide();
}

void AnnouncementBox::present(const QString& text, quint64 serial)
{
    serial_ = serial;
    hide();
    setAccessibleName(text);
    show();
    lower();
}

QAccessibleInterface* AnnouncementBox::accessibleFor(const QString& className, QObject* object)
{
    if (className != QLatin1String("formkit::AnnouncementBox") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
}

}  // namespace formkit
