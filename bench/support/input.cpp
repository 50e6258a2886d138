// SPDX-License-Identifier: MIT
#include "gamebench.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace bench {

// Feeds synthetic mouse, key and input-method events straight to widgets through sendEvent, so the
// handlers have run by the time each function returns. The window system takes no part, and the
// caller needs no event loop turn in between.
void click(QWidget* widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void pressKey(QWidget& window, Qt::Key key, const QString& text)
{
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    // Focus is looked up again because the press handler may have moved it; the release then goes
    // to the new holder, as with a real keyboard.
    QWidget* releaseTarget = window.focusWidget() ? window.focusWidget() : &window;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(releaseTarget, &release);
}

void commitText(QWidget* box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

}  // namespace bench
