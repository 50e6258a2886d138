// SPDX-License-Identifier: MIT
#include "tip.h"

#include "quietend.h"

#include <QEvent>
#include <QScreen>
#include <QToolTip>
#include <algorithm>

namespace formkit {

Tip::Tip(QWidget* at) : QLabel(at->window(), Qt::ToolTip | Qt::BypassGraphicsProxyWidget), at_(at)
{
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setMargin(4);
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    parentWidget()->installEventFilter(this);
}

Tip::~Tip()
{
    // Hidden here, while it is still a Tip, so that it goes as a hidden tip goes.
    if (isVisible())
        hide();
}

void Tip::setVisible(bool visible)
{
    if (!visible && isVisible()) {
        const FrameHold hold;
        QLabel::setVisible(false);
        return;
    }
    QLabel::setVisible(visible);
}

void Tip::showText(const QString& text)
{
    setText(text);
    adjustSize();
    place();
    show();
}

void Tip::place()
{
    if (!at_)
        return;
    const QPoint below = at_->mapToGlobal(QPoint(0, at_->height() + 2));
    QPoint pos = below;
    if (const QScreen* screen = at_->screen()) {
        const QRect room = screen->availableGeometry();
        if (below.y() + height() > room.bottom())
            pos.setY(at_->mapToGlobal(QPoint(0, 0)).y() - height() - 2);
        pos.setX(std::clamp(pos.x(), room.left(), std::max(room.left(), room.right() - width())));
    }
    move(pos);
}

bool Tip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Hide:
        case QEvent::WindowDeactivate: hide(); break;
        default: break;
        }
    }
    return QLabel::eventFilter(watched, event);
}

}  // namespace formkit
