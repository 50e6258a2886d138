// SPDX-License-Identifier: MIT
#pragma once
// A game window as its table gives it: client size in twips, caption, colours,
// a load step before it is first shown, focus order, key preview and the
// time source and services it runs on.

#include "look.h"
#include "services.h"
#include "timesource.h"

#include <QMainWindow>
#include <optional>
#include <vector>

class QMenuBar;

namespace formkit {

class Control;
class Form;

/// The status key: asked for the state of play, a window says it to the screen reader.
/// F2 types nothing, is taken neither by Orca nor by the input methods, and is no key of the games.
constexpr int kStatusKey = Qt::Key_F2;

/// What a window's description tells of the status key (in kana, which the voice reads).
QString statusKeyHint();

/// What a window runs on: its time source and its services.
struct Runtime {
    TimeSource& time;
    Services& services;
};

/// Something that holds controls: a window's client area, a frame, a picture area.
class Container {
public:
    virtual ~Container() = default;
    /// The widget controls are placed in, from its inner top-left corner.
    virtual QWidget* inner() = 0;
    virtual Form& form() = 0;
};

struct FormSpec {
    QString caption;
    int clientWidth = 0;  ///< twips, inside the frame and below the menu bar
    int clientHeight = 0;  ///< twips
    std::optional<FontSpec> font;
    std::optional<QColor> back;
    bool minimizeBox = true;
    bool maximizeBox = true;
    std::optional<Qt::CursorShape> cursor;
    bool keyPreview = false;
};

class Form : public QMainWindow, public Container {
    Q_OBJECT
public:
    Form(Runtime runtime, const FormSpec& settings, QWidget* parent = nullptr);
    ~Form() override;

    TimeSource& time() const { return runtime_.time; }
    Services& services() const { return runtime_.services; }

    QWidget* inner() override { return client_; }
    Form& form() override { return *this; }

    QColor backColor() const;
    void setBackColor(const QColor& colour);
    /// Outer width in twips, frame included, as the window is now.
    int outerWidth() const;
    /// The font of controls that set none of their own.
    QFont controlFont() const { return controlFont_; }
    /// The menu bar, created on first use; its height adds to the window's.
    QMenuBar* menu();

    /// Keyboard focus order; on opening, the first visible and enabled one gets the focus
    /// and shows it. Tab and Shift+Tab walk the order, past hidden and disabled controls;
    /// the option buttons of one frame are one stop, entered at the selected one, and
    /// the arrow keys move the selection among them.
    void setFocusOrder(std::vector<Control*> order);
    /// Moves the focus on from a control that is being hidden or disabled: to the next
    /// control of the focus order that can take it once the handler that hid it is over
    /// (at once outside a handler), so that a control the same handler shows gets it.
    void focusAwayFrom(Control& control);

    /// While one lives, a handler of the window runs: a focus handed on from a control
    /// it hid is settled when the outermost one ends.
    class Handling {
    public:
        explicit Handling(Form& form);
        ~Handling();
        Handling(const Handling&) = delete;
        Handling& operator=(const Handling&) = delete;

    private:
        Form& form_;
    };
    /// Called by each control as it is built: key preview watches its widget.
    void adopt(Control& control);

    void setVisible(bool visible) override;
    /// Whether the window has opened (its load step has run).
    bool opened() const { return loaded_; }
    /// Whether the window system has told the window's frame yet.
    bool frameKnown() const { return frameKnown_; }

protected:
    /// Runs once, before the window is first shown.
    virtual void Form_Load() {}
    /// Runs once, when the window system first gives the window its frame (after it
    /// is shown); from then on the outer width includes the frame. Windows that no
    /// window manager frames never run it.
    virtual void frameShown() {}
    /// With key preview, every key-down of the window; the key then still reaches the focused control.
    virtual void Form_KeyDown(int keyCode, Qt::KeyboardModifiers modifiers);
    /// What the status key says: the state of play in a short phrase; nothing is said when empty.
    virtual QString statusPhrase() const { return {}; }

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void previewKey(QKeyEvent* event);
    /// The status key said, if this is it; the key then goes no further.
    bool statusKey(QKeyEvent* event);
    bool canFocus(const Control& control) const;
    /// The focus to the next control after this one in the focus order that can take it, or to none.
    void handFocusOn(Control& from);
    /// Runs frameShown once the window system has given the window its frame.
    void checkFrame();
    /// The control of the focus order that holds the focus, or -1.
    int focusIndex() const;
    /// Arrow keys on an option button: the next or previous one of its frame, selected.
    bool moveInFrame(QWidget* focused, int key);

    Runtime runtime_;
    QWidget* client_;
    QSize clientPixels_;
    QFont controlFont_;
    bool keyPreview_;
    bool loaded_ = false;
    bool hasMenu_ = false;
    bool frameKnown_ = false;
    std::vector<Control*> focusOrder_;
    std::vector<QWidget*> adopted_;
    std::vector<Control*> controls_;
    int handling_ = 0;
    /// The focused control a running handler hid or disabled; it keeps the focus until the handler ends.
    Control* focusLeaving_ = nullptr;
};

/// The system's virtual-key code of a Qt key (65 for S, 37 to 40 for the arrows, 32 for space); 0 if none.
int virtualKeyCode(int qtKey);

}  // namespace formkit
