// SPDX-License-Identifier: MIT
#pragma once
// A tip at a control: a small window in the colours and face of the system's
// tooltips, just below the control (above it where the screen ends). Unlike
// QToolTip it stays while keys are typed; it goes when hidden, when its window
// moves, hides or loses the focus, and with its window.

#include <QLabel>
#include <QPointer>

namespace formkit {

class Tip final : public QLabel {
public:
    /// A tip for a widget; it belongs to the widget's window.
    explicit Tip(QWidget* at);
    ~Tip() override;
    /// Shows the text at the widget, or moves the tip there with the new text.
    void showText(const QString& text);

    /// Hidden with Qt's Wayland frame-callback thread held still (FrameHold).
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QPointer<QWidget> at_;
};

}  // namespace formkit
