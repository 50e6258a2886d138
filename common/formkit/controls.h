// SPDX-License-Identifier: MIT
#pragma once
// The controls of the window tables, in the games' terms: twips, RGB colours,
// captions that hold the state, and handlers named by control and event.
// Here: what every control shares (Control), the command button, the frame and
// its option buttons, the text box, the picture box and the menu item.
// The label has a file of its own (label.h), as does the timer (timer.h).

#include "form.h"
#include "formkit/numbers.h"

#include <QPointer>
#include <functional>
#include <optional>

class QAction;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace formkit {

class Frame;
class Tip;

/// What every control has: a place and size in twips, visible and enabled.
class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    QWidget* widget() const { return widget_; }
    Form& form() const { return form_; }

    /// The control's own Visible setting; it shows when its window does.
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    int left() const { return rect().left; }
    int top() const { return rect().top; }
    int width() const { return rect().width; }
    int height() const { return rect().height; }
    Rect rect() const
    {
        settleSize();
        return rect_;
    }
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);

    /// The frame whose option buttons this one excludes; none for other controls.
    virtual const Frame* optionFrame() const { return nullptr; }
    /// Runs once as its window opens, after the load step.
    virtual void opening() {}

protected:
    Control(Container& parent, QWidget* widget, const Rect& rect);
    /// Shared tail of every constructor: font, visibility, place.
    void finish(const std::optional<FontSpec>& font, bool visible, bool enabled);
    virtual void placeWidget();
    /// Brings a size that waits (a hidden label's fit to its caption) up to date:
    /// before the size is read or changed, and before the control shows.
    virtual void settleSize() const {}
    /// Sets one colour of a widget's palette; writing the colour it has changes nothing.
    static void setPaletteColour(QWidget* w, QPalette::ColorRole role, const QColor& colour);

    Form& form_;
    QWidget* widget_;
    Rect rect_;
    bool visible_ = true;
    bool enabled_ = true;
};

struct ButtonSpec {
    QString caption;
    Rect rect;
    std::optional<FontSpec> font;
    bool visible = true;
};

class CommandButton : public Control {
public:
    CommandButton(Container& parent, const ButtonSpec& settings);
    QString caption() const;
    std::function<void()> onClick;

private:
    QPushButton* button_;
};

struct FrameSpec {
    QString caption;
    Rect rect;
    std::optional<FontSpec> font;
};

/// A frame that holds option buttons, placed from its own top-left corner.
class Frame : public Control, public Container {
public:
    Frame(Container& parent, const FrameSpec& settings);
    QWidget* inner() override;
    Form& form() override { return form_; }
};

struct OptionSpec {
    QString caption;
    Rect rect;
    bool value = false;
    std::optional<FontSpec> font;
};

/// An option button; the buttons of one frame exclude one another.
class OptionButton : public Control {
public:
    OptionButton(Frame& frame, const OptionSpec& settings);
    bool value() const;
    /// Selects this one, as a click does.
    void select();
    QString caption() const;
    const Frame* optionFrame() const override { return &frame_; }

private:
    QRadioButton* button_;
    const Frame& frame_;
};

struct TextBoxSpec {
    QString text;
    Rect rect;
    std::optional<FontSpec> font;
    Qt::Alignment align = Qt::AlignLeft;
    int maxLength = 0;  ///< 0: no limit
    bool visible = true;
};

/// A one-line text box. Every change of its text runs onChange at once, nested
/// inside whatever wrote it; writing the text it already holds is no change.
/// Text an input method is still composing is no change; its commit is. A
/// composition whose input method has gone away is no longer drawn once a key
/// that types reaches the box.
class TextBox : public Control {
public:
    TextBox(Container& parent, const TextBoxSpec& settings);
    QString text() const;
    void setText(const QString& text);
    /// The same, with no word of it to a screen reader (the program's own emptying of
    /// the box, which nobody needs to hear): nothing is sent on the accessibility bus
    /// for the box's text, while everything the change sets off elsewhere is.
    void setTextUnheard(const QString& text);
    QLineEdit* lineEdit() const { return edit_; }
    /// Shows a tip with the text just below the box, or changes the tip's text.
    void showTip(const QString& text);
    /// Takes the tip away, if one is shown.
    void hideTip();
    /// The text of the tip while it is shown; empty when none is.
    QString tip() const;

    std::function<void()> onChange;

private:
    QLineEdit* edit_;
    QPointer<Tip> tip_;
};

struct PictureSpec {
    Rect rect;
    std::optional<QColor> back;
    bool border = true;
};

/// A picture area: holds labels, placed from its inner top-left corner and clipped at its edges.
class PictureBox : public Control, public Container {
public:
    PictureBox(Container& parent, const PictureSpec& settings);
    QWidget* inner() override { return area_; }
    Form& form() override { return form_; }
    QColor backColor() const;

private:
    QFrame* frame_;
    QWidget* area_;
};

/// The one item of a window's menu bar.
class MenuItem {
public:
    MenuItem(Form& form, const QString& caption);
    QString caption() const;
    QAction* action() const { return action_; }
    std::function<void()> onClick;

private:
    QPointer<QAction> action_;
};

}  // namespace formkit
