// SPDX-License-Identifier: MIT
#include "timer.h"

#include "form.h"

#include <QEvent>
#include <QPointer>
#include <QWindow>
#include <algorithm>

namespace formkit {

// Whether anybody can see a window: not while it is minimised, nor once it has
// been exposed and is no longer (iconified by the window manager, hidden, or
// covered where the window system tells; Qt's X11 platform does not). Before its first exposure it counts as seen, so a window's animation
// is ready to go from the moment it opens.
class Timer::Sight final : public QObject {
public:
    Sight(QWidget& window, std::function<void()> changed) : window_(window), changed_(std::move(changed))
    {
        window_.installEventFilter(this);
        watchHandle();
    }
    ~Sight() override
    {
        window_.removeEventFilter(this);
        if (handle_)
            handle_->removeEventFilter(this);
    }
    bool seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WinIdChange:
            if (watched == &window_)
                watchHandle();
            break;
        case QEvent::Expose:
        case QEvent::WindowStateChange:
            // Qt has taken the new exposure or state in before it sends the event.
            if (watched == handle_)
                look();
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watchHandle()
    {
        QWindow* handle = window_.windowHandle();
        if (handle == handle_)
            return;
        if (handle_) {
            handle_->removeEventFilter(this);
            QObject::disconnect(handle_, nullptr, this, nullptr);
        }
        handle_ = handle;
        if (handle_) {
            handle_->installEventFilter(this);
            // A state the program sets itself comes with no event on some platforms (Wayland).
            connect(handle_, &QWindow::visibilityChanged, this, [this] { look(); });
        }
        look();
    }
    void look()
    {
        bool seen = true;
        if (handle_) {
            if (handle_->isExposed())
                exposedOnce_ = true;
            seen = handle_->visibility() != QWindow::Minimized && (handle_->isExposed() || !exposedOnce_);
        }
        if (seen == seen_)
            return;
        seen_ = seen;
        changed_();
    }

    QWidget& window_;
    std::function<void()> changed_;
    QPointer<QWindow> handle_;
    bool exposedOnce_ = false;
    bool seen_ = true;
};

Timer::Timer(Form& form, const TimerSpec& settings)
    : driver_(form.time().makeTimer([this] {
          if (enabled_ && onTick)
              onTick();
      })),
      interval_(settings.interval),
      drawPaced_(settings.drawPaced)
{
    if (drawPaced_)
        sight_ = std::make_unique<Sight>(form, [this] { restart(); });
    setEnabled(settings.enabled);
}

Timer::~Timer() = default;

void Timer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    restart();
}

int Timer::tickEvery() const { return drawPaced_ ? std::max(interval_, kDrawPaceMs) : interval_; }

bool Timer::ticking() const { return enabled_ && interval_ > 0 && (!sight_ || sight_->seen()); }

void Timer::restart()
{
    // Out of sight the driver stops, so the program is not woken at all; the ticks
    // start again one interval after the window shows, from where the animation was.
    if (ticking())
        driver_->start(tickEvery());
    else
        driver_->stop();
}

}  // namespace formkit
