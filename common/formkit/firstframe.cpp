// SPDX-License-Identifier: MIT
#include "firstframe.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace formkit {

namespace {
// Should the window never be drawn, what waits for its first frame runs after this.
constexpr int kLatestMs = 1000;

// One a window, its child: watches every paint event of the application until
// the window's first one, then runs what waits.
class FirstFrameWatch final : public QObject {
public:
    explicit FirstFrameWatch(QWidget& window) : QObject(&window), window_(window)
    {
        setObjectName(QStringLiteral("formkit-first-frame"));
        qApp->installEventFilter(this);
        latest_.setSingleShot(true);
        connect(&latest_, &QTimer::timeout, this, [this] { frameOut(); });
        latest_.start(kLatestMs);
    }
    ~FirstFrameWatch() override
    {
        if (!out_)
            qApp->removeEventFilter(this);
    }

    void add(std::function<void()> then)
    {
        if (out_)
            QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
        else
            waiting_.push_back(std::move(then));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!out_ && !painted_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_) {
            painted_ = true;
            // Queued: the repaint that holds this paint event is flushed first.
            QMetaObject::invokeMethod(this, [this] { frameOut(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void frameOut()
    {
        if (out_)
            return;
        out_ = true;
        latest_.stop();
        qApp->removeEventFilter(this);
        // What runs may wait for the frame in turn: it is queued then.
        const std::vector<std::function<void()>> now = std::move(waiting_);
        waiting_.clear();
        for (const auto& then : now)
            then();
    }

    QWidget& window_;
    QTimer latest_;
    std::vector<std::function<void()>> waiting_;
    bool painted_ = false;
    bool out_ = false;
};
}  // namespace

void afterFirstFrame(QWidget& window, std::function<void()> then)
{
    auto* watch = static_cast<FirstFrameWatch*>(
        window.findChild<QObject*>(QStringLiteral("formkit-first-frame"), Qt::FindDirectChildrenOnly));
    if (!watch)
        watch = new FirstFrameWatch(window);  // owned by the window
    watch->add(std::move(then));
}

}  // namespace formkit
