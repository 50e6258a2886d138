// SPDX-License-Identifier: MIT
#pragma once
// A second window that exists once: shown without blocking its owner, built
// anew after the player has closed it.

#include <QPointer>
#include <QWidget>
#include <functional>

namespace formkit {

template <class Window>
class SingleWindow {
public:
    /// make builds a new window; it is deleted when the player closes it.
    explicit SingleWindow(std::function<Window*()> make) : make_(std::move(make)) {}

    /// Shows the window, building it first when there is none, and brings it to the front.
    Window* show()
    {
        if (!window_) {
            window_ = make_();
            window_->setAttribute(Qt::WA_DeleteOnClose);
        }
        window_->show();
        window_->raise();
        window_->activateWindow();
        return window_;
    }

    /// The window while it exists, else null.
    Window* window() const { return window_; }

private:
    std::function<Window*()> make_;
    QPointer<Window> window_;
};

}  // namespace formkit
