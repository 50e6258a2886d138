// SPDX-License-Identifier: MIT
#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QtGlobal>

namespace formkit {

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
    auto* box = window->findChild<AnnouncementBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (!box)
        box = new AnnouncementBox(window);
    box->present(text);
#endif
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

void AnnouncementBox::present(const QString& text)
{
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
