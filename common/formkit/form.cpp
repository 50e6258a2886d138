// SPDX-License-Identifier: MIT
#include "form.h"

#include "controls.h"
#include "lazyicon.h"
#include "quietend.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWindow>
#include <utility>

namespace formkit {

namespace {
Qt::WindowFlags flagsFor(const FormSpec& settings)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    if (settings.minimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (settings.maximizeBox)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}
}  // namespace

Form::Form(Runtime runtime, const FormSpec& settings, QWidget* parent)
    : QMainWindow(parent, flagsFor(settings)),
      runtime_(runtime),
      client_(new QWidget(this)),
      clientPixels_(twipsToPixels(settings.clientWidth), twipsToPixels(settings.clientHeight)),
      controlFont_(settings.font ? gothic(*settings.font) : defaultWindowFont()),
      keyPreview_(settings.keyPreview)
{
    setWindowTitle(settings.caption);
    setFont(controlFont_);
    setCentralWidget(client_);
    client_->setAutoFillBackground(true);
    if (settings.back)
        setBackColor(*settings.back);
    if (settings.cursor)
        setCursor(*settings.cursor);
    // The controls keep their places when the window is resized: no layout moves them.
    resize(clientPixels_);
}

Form::~Form()
{
    // Hidden here, while it is still a Form, so that it goes as every hidden Form goes.
    if (isVisible())
        hide();
    if (QWindow* handle = windowHandle())
        handle->removeEventFilter(this);
    for (QWidget* w : adopted_)
        w->removeEventFilter(this);
}

QColor Form::backColor() const { return client_->palette().color(QPalette::Window); }

void Form::setBackColor(const QColor& colour)
{
    QPalette p = client_->palette();
    p.setColor(QPalette::Window, colour);
    client_->setPalette(p);
}

int Form::outerWidth() const { return pixelsToTwips(frameGeometry().width()); }

QMenuBar* Form::menu()
{
    if (!hasMenu_)
        makeStyleIconsWhenDrawn();  // before the menu bar asks for its overflow button's icon
    hasMenu_ = true;
    return menuBar();
}

void Form::setFocusOrder(std::vector<Control*> order)
{
    focusOrder_ = std::move(order);
    for (std::size_t i = 1; i < focusOrder_.size(); ++i)
        QWidget::setTabOrder(focusOrder_[i - 1]->widget(), focusOrder_[i]->widget());
}

void Form::focusAwayFrom(Control& control)
{
    QWidget* w = control.widget();
    if (focusWidget() != w && !w->isAncestorOf(focusWidget()))
        return;
    // Inside a handler the focus waits for the handler's end, as the system moves it once
    // the program is idle: a stop button that hides itself and shows the next one hands
    // the focus to that one, not past it.
    if (handling_ > 0) {
        if (!focusLeaving_)
            focusLeaving_ = &control;
        return;
    }
    handFocusOn(control);
}

void Form::handFocusOn(Control& from)
{
    // The next control in the focus order that can take the focus, as the system does;
    // with none left, the window itself takes the keys.
    auto at = std::find(focusOrder_.begin(), focusOrder_.end(), &from);
    if (at != focusOrder_.end()) {
        for (std::size_t step = 1; step < focusOrder_.size(); ++step) {
            Control* next = focusOrder_[(std::size_t(at - focusOrder_.begin()) + step) % focusOrder_.size()];
            if (next != &from && next->visible() && next->enabled()) {
                next->widget()->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    from.widget()->clearFocus();
}

Form::Handling::Handling(Form& form) : form_(form) { ++form_.handling_; }

Form::Handling::~Handling()
{
    if (--form_.handling_ > 0 || !form_.focusLeaving_)
        return;
    Control* from = std::exchange(form_.focusLeaving_, nullptr);
    // Shown and enabled again by the same handler, it keeps the focus.
    const QWidget* w = from->widget();
    const bool stillThere = form_.focusWidget() == w || w->isAncestorOf(form_.focusWidget());
    if (stillThere && !(from->visible() && from->enabled()))
        form_.handFocusOn(*from);
}

void Form::adopt(Control& control)
{
    control.widget()->installEventFilter(this);
    adopted_.push_back(control.widget());
    controls_.push_back(&control);
}

bool Form::canFocus(const Control& control) const
{
    const QWidget* w = control.widget();
    // Not Qt's TabFocus: once a window is active, Qt takes it from every option button of
    // a frame but the selected one, and the frame's own walk (Tab in, arrows within) is ours.
    return control.visible() && control.enabled() && w->isVisibleTo(this) && w->isEnabled() &&
           w->focusPolicy() != Qt::NoFocus;
}

int Form::focusIndex() const
{
    const QWidget* focused = focusWidget();
    if (!focused)
        return -1;
    for (std::size_t i = 0; i < focusOrder_.size(); ++i) {
        const QWidget* w = focusOrder_[i]->widget();
        if (w == focused || w->isAncestorOf(focused))
            return int(i);
    }
    return -1;
}

bool Form::focusNextPrevChild(bool next)
{
    // Qt moves the focus on from a widget as it hides; a running handler settles it at its end.
    if (focusLeaving_)
        return true;
    const int count = int(focusOrder_.size());
    if (count == 0)
        return QMainWindow::focusNextPrevChild(next);
    const int at = focusIndex();
    const Frame* fromFrame = at >= 0 ? focusOrder_[std::size_t(at)]->optionFrame() : nullptr;
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    for (int step = 1; step <= count; ++step) {
        const int start = at >= 0 ? at : (next ? -1 : count);
        Control* c = focusOrder_[std::size_t(((start + (next ? step : -step)) % count + count) % count)];
        if (!canFocus(*c))
            continue;
        if (const Frame* frame = c->optionFrame()) {
            // The buttons of one frame are one stop, entered at the selected one.
            if (frame == fromFrame)
                continue;
            for (Control* option : focusOrder_) {
                if (option->optionFrame() == frame && canFocus(*option) &&
                    static_cast<OptionButton*>(option)->value()) {
                    c = option;
                    break;
                }
            }
        }
        c->widget()->setFocus(reason);
        return true;
    }
    return true;
}

bool Form::moveInFrame(QWidget* focused, int key)
{
    const int at = focusIndex();
    if (at < 0 || focusOrder_[std::size_t(at)]->widget() != focused)
        return false;
    const Frame* frame = focusOrder_[std::size_t(at)]->optionFrame();
    if (!frame)
        return false;
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    const int count = int(focusOrder_.size());
    for (int step = 1; step < count; ++step) {
        Control* c = focusOrder_[std::size_t(((at + (forward ? step : -step)) % count + count) % count)];
        if (c->optionFrame() == frame && canFocus(*c)) {
            c->widget()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            static_cast<OptionButton*>(c)->select();
            break;
        }
    }
    return true;
}

void Form::setVisible(bool visible)
{
    if (visible && !loaded_) {
        loaded_ = true;
        Form_Load();
        const int menuHeight = hasMenu_ ? menuBar()->sizeHint().height() : 0;
        resize(clientPixels_.width(), clientPixels_.height() + menuHeight);
        for (Control* c : controls_)
            c->opening();
        QMainWindow::setVisible(true);
        for (Control* c : focusOrder_) {
            if (c->visible() && c->enabled()) {
                c->widget()->setFocus(Qt::ActiveWindowFocusReason);
                break;
            }
        }
        // The control that has the focus shows it from the start, not only once Tab has been pressed.
        setAttribute(Qt::WA_KeyboardFocusChange);
        return;
    }
    if (!visible && isVisible()) {
        // On Wayland Qt's frame-callback thread is held still while the window goes: see FrameHold.
        const FrameHold hold;
        QMainWindow::setVisible(false);
        return;
    }
    QMainWindow::setVisible(visible);
}

void Form::Form_KeyDown(int, Qt::KeyboardModifiers) {}

QString statusKeyHint() { return QStringLiteral("エフツーで いまの ようす"); }

bool Form::statusKey(QKeyEvent* event)
{
    if (event->key() != kStatusKey || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    event->accept();
    // Asked for, it cuts short what the reader is saying.
    if (!event->isAutoRepeat())
        services().announceUrgently(this, statusPhrase());
    return true;
}

void Form::previewKey(QKeyEvent* event)
{
    const Handling handling(*this);
    Form_KeyDown(virtualKeyCode(event->key()), event->modifiers());
}

bool Form::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::WindowActivate:
        // A window manager frames the window once it is mapped; Qt learns the frame
        // (on X11 from _NET_FRAME_EXTENTS) and the window moves into it.
        checkFrame();
        break;
    case QEvent::WinIdChange:
        // On Wayland, Qt draws the frame itself once the compositor has configured the
        // window; no move tells of it, the window's first exposure does.
        if (QWindow* handle = windowHandle())
            handle->installEventFilter(this);
        break;
    default: break;
    }
    return QMainWindow::event(event);
}

void Form::checkFrame()
{
    // A window manager may frame the window at a passing size before it gives it its
    // own (mutter under load was seen to): the frame counts once the client has its width.
    const bool ownWidth = geometry().width() + 2 >= clientPixels_.width();
    if (!frameKnown_ && isVisible() && ownWidth && frameGeometry().size() != geometry().size()) {
        frameKnown_ = true;
        frameShown();
    }
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle()) {
        checkFrame();
        return QMainWindow::eventFilter(watched, event);
    }
    // A key goes to the focused control first; key preview sees it there, before the control does.
    if (event->type() == QEvent::KeyPress && watched == focusWidget()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (keyPreview_)
            previewKey(key);
        if (statusKey(key))
            return true;
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                moveInFrame(static_cast<QWidget*>(watched), key->key()))
                return true;
            break;
        default: break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form::keyPressEvent(QKeyEvent* event)
{
    // Reached directly when no control has the focus; a key a focused control passed on
    // has been previewed on that control already.
    QWidget* focused = focusWidget();
    if (keyPreview_ && (focused == nullptr || focused == this))
        previewKey(event);
    // The status key, unless the focused control's filter has said it already.
    if (statusKey(event))
        return;
    // A second window closes on Escape, as dialogs and tool windows do on the desktop.
    if (parentWidget() && event->key() == Qt::Key_Escape &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Form::closeEvent(QCloseEvent* event)
{
    // The window's own second windows close with it, so the program ends with its main window.
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w->isWindow() && w->isVisible())
            w->close();
    }
    QMainWindow::closeEvent(event);
}

int virtualKeyCode(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

}  // namespace formkit
