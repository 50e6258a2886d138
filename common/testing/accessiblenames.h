// SPDX-License-Identifier: MIT
#pragma once
// What a screen reader would call the controls of a window.

#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace formkit::testing {

/// The controls of a window that take the keyboard focus but have no accessible
/// name, by their class and place: a screen reader would say only their role.
inline QStringList unnamedFocusable(const QWidget& window)
{
    QStringList unnamed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->window() != &window)
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 at %2,%3")
                           .arg(QLatin1String(widget->metaObject()->className()))
                           .arg(widget->x())
                           .arg(widget->y());
    }
    return unnamed;
}

}  // namespace formkit::testing
