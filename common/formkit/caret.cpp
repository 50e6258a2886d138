// SPDX-License-Identifier: MIT
#include "caret.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace formkit {

// An application-wide event filter and one timer switch the caret between blinking and steady:
// input restarts the countdown, and its expiry sets the global flash time to 0 until the next
// input restores the value saved here.
CaretRest::CaretRest(TimeSource& time)
    : timer_(time.makeTimer([this] { rest(); })),
      systemFlashTime_(QGuiApplication::styleHints()->cursorFlashTime())
{
    qApp->installEventFilter(this);
    timer_->start(kBlinkMs);
}

CaretRest::~CaretRest()
{
    qApp->removeEventFilter(this);
    // While blinking, the style hint was never zeroed or has already been restored.
    if (resting_)
        QGuiApplication::styleHints()->setCursorFlashTime(systemFlashTime_);
}

bool CaretRest::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress: wake(); break;
    default: break;
    }
    // The base filter returns false, so the watched object still receives its input.
    return QObject::eventFilter(watched, event);
}

void CaretRest::rest()
{
    // Stopped so that no further timeout comes until wake() starts it again.
    timer_->stop();
    resting_ = true;
    // A flash time of 0 shows the caret steadily; the text boxes stop their blink timers.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void CaretRest::wake()
{
    if (resting_) {
        resting_ = false;
        QGuiApplication::styleHints()->setCursorFlashTime(systemFlashTime_);
    }
    timer_->start(kBlinkMs);
}

}  // namespace formkit
