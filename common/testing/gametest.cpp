#include "gametest.h"

#include <QInputMethodEvent>
#include <QLineEdit>

namespace formkit::testing {

void clickAt(QWidget* widget, QPoint point)
{
    // Through the window, so that hidden, disabled and clipped widgets behave as on screen.
    QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, point);
    QWidget* target = window->childAt(inWindow);
    if (!target)
        target = window;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window, inWindow));
}

void click(const Control& control)
{
    clickAt(control.widget(), control.widget()->rect().center());
}

void commitText(QWidget* box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

void composeText(QWidget* box, const QString& preedit)
{
    QInputMethodEvent event(preedit, {});
    QCoreApplication::sendEvent(box, &event);
}

void pressKey(Form& window, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QString text;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QChar(((modifiers & Qt::ShiftModifier) ? 'A' : 'a') + (key - Qt::Key_A));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        text = QChar('0' + (key - Qt::Key_0));
    else if (key == Qt::Key_Space)
        text = QStringLiteral(" ");
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    QCoreApplication::sendEvent(target, &press);
    QWidget* releaseTarget = window.focusWidget() ? window.focusWidget() : &window;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
    QCoreApplication::sendEvent(releaseTarget, &release);
}

Rect twipsOf(const QWidget* widget)
{
    const QRect g = widget->geometry();
    return Rect{pixelsToTwips(g.x()), pixelsToTwips(g.y()), pixelsToTwips(g.width()), pixelsToTwips(g.height())};
}

}  // namespace formkit::testing
