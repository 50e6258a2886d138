// SPDX-License-Identifier: MIT
#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLibraryInfo>
#include <QVersionNumber>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>

namespace formkit {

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
    const auto boxes = window->findChildren<AnnouncementBox*>(QString(), Qt::FindDirectChildrenOnly);
    AnnouncementBox* oldest = nullptr;
    quint64 last = 0;
    for (AnnouncementBox* box : boxes) {
        last = std::max(last, box->serial());
        if (!oldest || box->serial() < oldest->serial())
            oldest = box;
    }
    AnnouncementBox* box = boxes.size() < kBoxes ? new AnnouncementBox(window) : oldest;
    box->present(text, last + 1);
}

AnnouncementBox::AnnouncementBox(QWidget* window) : QWidget(window)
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
