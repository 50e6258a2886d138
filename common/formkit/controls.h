#pragma once
// The controls of the window tables, in the games' terms: twips, RGB colours,
// captions that hold the state, and handlers named by control and event.

#include "form.h"
#include "numbers.h"

#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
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

    int left() const { return rect_.left; }
    int top() const { return rect_.top; }
    int width() const { return rect_.width; }
    int height() const { return rect_.height; }
    Rect rect() const { return rect_; }
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);

    /// The frame whose option buttons this one excludes; none for other controls.
    virtual const Frame* optionFrame() const { return nullptr; }
    /// Runs once as its window opens, after the load step.
    virtual void opening() {}

protected:
    Control(Container& parent, QWidget* widget, const Rect& rect);
    /// Shared tail of every constructor: font, visibility, place.
    void finish(const std::optional<FontSpec>& font, bool visible, bool enabled);
    virtual void placeWidget();

    Form& form_;
    QWidget* widget_;
    Rect rect_;
    bool visible_ = true;
    bool enabled_ = true;
};

/// Room a caption's ink keeps from a label's left and right edges, in pixels.
struct NarrowFit {
    int left = 0;
    int right = 0;
};

struct LabelSpec {
    QString caption;
    Rect rect;
    std::optional<FontSpec> font;
    std::optional<QColor> back;
    std::optional<QColor> fore;
    bool border = false;
    bool autoSize = false;
    bool visible = true;
    bool enabled = true;
    Qt::Alignment align = Qt::AlignLeft;
    std::optional<Qt::CursorShape> cursor;
    /// A caption wider than the label is still shown whole: it wraps between any two
    /// characters, in a smaller face where it must, until all of it fits the box.
    /// Only the drawing changes; caption, font and size stay as they are.
    bool showWhole = false;
    /// 0: colour changes are drawn at once. n: they are drawn at most once every n
    /// screen refreshes, on the window's time source (for colours that change faster
    /// than a screen can show); the colours read back are always the last ones written.
    int colourDrawFrames = 0;
};

class Label : public Control {
public:
    Label(Container& parent, const LabelSpec& settings);

    QString caption() const;
    void setCaption(const QString& caption);
    /// The caption as a caption number (strict reading).
    double number() const { return captionNumber(caption()); }
    /// Writes a number as general number text.
    void setNumber(double value) { setCaption(numberText(value)); }

    QColor backColor() const;
    void setBackColor(const QColor& colour);
    QColor foreColor() const;
    void setForeColor(const QColor& colour);

    /// On: the size follows the caption. Off: it stays as it is.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);

    /// Draws the caption one character a cell of a fixed grid, so that each keeps its
    /// place and size while the caption grows; a caption longer than the grid, or
    /// none, is drawn as without it. Only the drawing changes.
    void setCellGrid(const std::optional<CellGrid>& grid);
    /// Where the character at an index is drawn, in pixels from the label's corner; empty without a grid.
    QRectF cellRect(int index) const;
    /// Draws every caption at the font's height on its baseline, narrowed just enough
    /// for its ink to fit between the margins (shrunk as well past half width).
    void setNarrowFit(const std::optional<NarrowFit>& fit);

    /// Replaces the font (the size follows when auto-size is on).
    void setFont(const QFont& font);

    std::function<void()> onClick;

protected:
    void opening() override;

private:
    void fitToCaption();
    void writeColour(QPalette::ColorRole role, const QColor& colour);
    void drawPendingColours();
    QLabel* label_;
    bool autoSize_;
    // Built with auto-size on: the design size stands until the window opens.
    bool fitPending_ = false;
    // Deferred colour drawing: colours written but not drawn yet, and the timer that draws them.
    std::optional<QColor> pendingBack_;
    std::optional<QColor> pendingFore_;
    std::unique_ptr<TimerDriver> drawTimer_;
    int drawFrames_ = 0;
    bool drawPending_ = false;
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

/// The pace of a timer that only changes what is drawn: at most one tick a screen
/// refresh (a little over one refresh of a 60 Hz screen), so that every tick is seen.
constexpr int kDrawPaceMs = 17;

struct TimerSpec {
    int interval = 0;  ///< milliseconds
    bool enabled = false;
    /// For a timer that only animates what is drawn: an interval shorter than
    /// kDrawPaceMs ticks every kDrawPaceMs. Timers that pace the game keep their interval.
    bool drawPaced = false;
};

/// A timer on its window's time source: the first tick one interval after
/// it is enabled, then one per interval, none once it is disabled.
class Timer {
public:
    Timer(Form& form, const TimerSpec& settings);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    bool enabled() const { return enabled_; }
    /// Enabling an enabled timer changes nothing; disabling stops it.
    void setEnabled(bool enabled);
    int interval() const { return interval_; }
    /// The time between two ticks as they come: the interval, or kDrawPaceMs for a
    /// draw-paced timer whose interval is shorter.
    int tickEvery() const;
    /// A new interval restarts a running timer.
    void setInterval(int ms);

    std::function<void()> onTick;

private:
    void restart();
    std::unique_ptr<TimerDriver> driver_;
    int interval_;
    bool drawPaced_;
    bool enabled_ = false;
};

}  // namespace formkit
