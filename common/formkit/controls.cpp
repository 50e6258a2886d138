// SPDX-License-Identifier: MIT
#include "controls.h"

#include "lazyicon.h"
#include "announcer.h"
#include "tip.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace formkit {

// ---------------------------------------------------------------- Control

Control::Control(Container& parent, QWidget* widget, const Rect& rect)
    : form_(parent.form()),
      widget_(widget),
      rect_(rect)
{
    widget_->setFocusPolicy(Qt::NoFocus);
    form_.adopt(*this);
}

Control::~Control()
{
    // The window deletes the widget after its members; no handler may run meanwhile.
    // Only our own connections go (they all have the widget as their context):
    // Qt's own, such as the accessibility cache's watch for the widget's end, stay.
    if (widget_)
        QObject::disconnect(widget_, nullptr, widget_, nullptr);
}

void Control::finish(const std::optional<FontSpec>& font, bool visible, bool enabled)
{
    // A control without a font of its own uses its window's font, not its container's.
    widget_->setFont(font ? gothic(*font) : form_.controlFont());
    placeWidget();
    setEnabled(enabled);
    setVisible(visible);
}

void Control::setVisible(bool visible)
{
    if (visible)
        settleSize();
    visible_ = visible;
    if (!visible)
        form_.focusAwayFrom(*this);
    widget_->setVisible(visible);
}

void Control::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled)
        form_.focusAwayFrom(*this);
    widget_->setEnabled(enabled);
}

void Control::setLeft(int twips)
{
    settleSize();
    rect_.left = twips;
    placeWidget();
}

void Control::setTop(int twips)
{
    settleSize();
    rect_.top = twips;
    placeWidget();
}

void Control::setWidth(int twips)
{
    settleSize();
    rect_.width = twips;
    placeWidget();
}

void Control::placeWidget() { widget_->setGeometry(toPixels(rect_)); }

void Control::setPaletteColour(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette p = w->palette();
    if (p.color(role) == colour)
        return;
    p.setColor(role, colour);
    w->setPalette(p);
}

// ---------------------------------------------------------------- CommandButton

namespace {
// Return and Enter press the focused button as Space does; no button is a default
// one that they would press from elsewhere.
class KeyButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            e->accept();
            if (!e->isAutoRepeat())
                click();
            return;
        }
        // The arrow keys move the selection of a frame's option buttons, not the focus between buttons.
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up ||
            e->key() == Qt::Key_Down) {
            e->ignore();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
};
}  // namespace

CommandButton::CommandButton(Container& parent, const ButtonSpec& settings)
    : Control(parent, new KeyButton(settings.caption, parent.inner()), settings.rect),
      button_(static_cast<QPushButton*>(widget_))
{
    button_->setAutoDefault(false);
    button_->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(button_, &QPushButton::clicked, button_, [this] {
        const Form::Handling handling(form_);
        if (onClick)
            onClick();
    });
    finish(settings.font, settings.visible, true);
}

QString CommandButton::caption() const { return button_->text(); }

// ---------------------------------------------------------------- Frame and option buttons

namespace {
// Qt's Fusion style draws a group box's frame from an image of its resources,
// read by file name alone: Qt's image reader then loads every image-format
// plugin installed (gif, ico, jpeg with libjpeg) to ask each whether it reads
// the file, before it reads the PNG itself. Read here as the PNG it is, it is
// put in Qt's pixmap cache under the name a pixmap read from that file is kept
// by, where the style finds it when the frame is drawn. The program carries the
// image's pixels as the build read them, so nothing is decoded.
void readGroupBoxImageAsPng()
{
    static const bool read = [] { return cacheImageFile(kGroupBoxImage, "png", kGroupBoxPixels); }();
    Q_UNUSED(read);
}
}  // namespace

Frame::Frame(Container& parent, const FrameSpec& settings)
    : Control(parent, new QGroupBox(settings.caption, parent.inner()), settings.rect)
{
    readGroupBoxImageAsPng();
    finish(settings.font, true, true);
}

QWidget* Frame::inner() { return widget_; }

namespace {
// The application's style with the caption of an option button 2 pixels from its
// indicator. A style sheet that says only that costs a style sheet style, its
// rules and its polish: about a millisecond and a third of a megabyte at start.
class NarrowOptionStyle final : public QProxyStyle {
public:
    explicit NarrowOptionStyle(const QString& base) : QProxyStyle(base) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_RadioButtonLabelSpacing)
            return 2;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* narrowOptionStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        QStyle* application = QApplication::style();
        // The application's own style, seen through a proxy where it is one.
        while (auto* proxy = qobject_cast<QProxyStyle*>(application))
            application = proxy->baseStyle();
        style = new NarrowOptionStyle(application->name());
        style->setParent(qApp);
    }
    return style;
}
}  // namespace

OptionButton::OptionButton(Frame& frame, const OptionSpec& settings)
    : Control(frame, new QRadioButton(settings.caption, frame.inner()), settings.rect),
      button_(static_cast<QRadioButton*>(widget_)),
      frame_(frame)
{
    button_->setFocusPolicy(Qt::StrongFocus);
    button_->setChecked(settings.value);
    // The boxes of the tables are narrow: keep the caption beside the indicator.
    button_->setStyle(narrowOptionStyle());
    finish(settings.font, true, true);
}

bool OptionButton::value() const { return button_->isChecked(); }
void OptionButton::select() { button_->click(); }
QString OptionButton::caption() const { return button_->text(); }

// ---------------------------------------------------------------- TextBox

namespace {
// A line edit that knows whether an input method is composing in it, that can
// end the composition itself before the program writes it, and that drops a
// composition its input method has left behind.
class ComposingEdit final : public QLineEdit {
public:
    ComposingEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

    // Writing the box ends a composition open in it. fcitx5 commits it at once,
    // nested, before the text is replaced; ibus commits it only after the write,
    // and the box would be filled again with it. Committed here first, it is a
    // change like any commit under every input method, and then it is replaced;
    // the late commit of the same text that ibus still sends is dropped.
    void commitComposition()
    {
        if (preedit_.isEmpty() || !hasFocus())
            return;
        const QString composed = preedit_;
        ending_ = true;
        committedNested_ = false;
        QGuiApplication::inputMethod()->commit();
        ending_ = false;
        // Only an input method that committed it just now can send it again.
        committed_ = committedNested_ ? composed : QString();
    }

protected:
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        const bool repeat =
            !ending_ && !committed_.isEmpty() && e->preeditString().isEmpty() && e->commitString() == committed_;
        if (!e->preeditString().isEmpty() || repeat)
            committed_.clear();
        if (repeat)
            return;
        if (ending_ && !e->commitString().isEmpty())
            committedNested_ = true;
        preedit_ = e->preeditString();
        if (e->commitString().isEmpty() || !e->preeditString().isEmpty()) {
            QLineEdit::inputMethodEvent(e);
            return;
        }
        // A commit that the program takes away at once (a word typed and matched, the
        // box emptied for the next) is heard by nobody: neither the insertion nor the
        // caret's moves are sent. One that stays in the box is sent as it came.
        const QString before = text();
        withAccessibleEventsIf(
            this, [this, e] { QLineEdit::inputMethodEvent(e); }, [this, &before] { return text() != before; });
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        committed_.clear();
        // While an input method composes, it takes every key that types or
        // deletes; such a key reaching the box itself means the input method is
        // gone (killed, or its server died) and will never end the composition it
        // drew. Its reading would stay drawn beside the text the box holds: the
        // box stops drawing it. The text is not touched, so no change runs.
        if (!preedit_.isEmpty() && editsText(*e)) {
            QInputMethodEvent left;
            QLineEdit::inputMethodEvent(&left);
            preedit_.clear();
        }
        QLineEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QLineEdit::focusOutEvent(e);
        preedit_.clear();
    }

private:
    static bool editsText(const QKeyEvent& e)
    {
        if (e.key() == Qt::Key_Backspace || e.key() == Qt::Key_Delete)
            return true;
        const QString text = e.text();
        return !text.isEmpty() && text.at(0).isPrint();
    }
    QString preedit_;
    QString committed_;
    bool ending_ = false;
    bool committedNested_ = false;
};
}  // namespace

namespace {
// A line edit lays its text out as it is made, in the application's font and
// then in the one it inherits: its own font comes only after. Made while the
// application's font is the box's, with no parent to inherit from, and given
// its font before it is placed in its container, every layout is in the face
// the box draws with, and no face the window never shows is loaded for it.
// QGuiApplication's setter changes only the default for fonts made from now
// on: no widget is told, and none changes its font.
QLineEdit* makeEdit(const QString& text, QWidget* parent, const QFont& font)
{
    const QFont application = QGuiApplication::font();
    QGuiApplication::setFont(font);
    auto* edit = new ComposingEdit(text, nullptr);
    QGuiApplication::setFont(application);
    edit->setFont(font);
    edit->setParent(parent);
    return edit;
}
}  // namespace

TextBox::TextBox(Container& parent, const TextBoxSpec& settings)
    : Control(parent,
              makeEdit(settings.text, parent.inner(),
                       settings.font ? gothic(*settings.font) : parent.form().controlFont()),
              settings.rect),
      edit_(static_cast<QLineEdit*>(widget_))
{
    edit_->setFocusPolicy(Qt::StrongFocus);
    edit_->setAlignment(settings.align | Qt::AlignVCenter);
    edit_->setAttribute(Qt::WA_InputMethodEnabled, true);
    if (settings.maxLength > 0)
        edit_->setMaxLength(settings.maxLength);
    // textChanged comes at once for every change, also one a handler writes, and
    // never for text an input method is still composing.
    QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this] {
        if (onChange)
            onChange();
    });
    finish(settings.font, settings.visible, true);
}

QString TextBox::text() const { return edit_->text(); }

void TextBox::showTip(const QString& text)
{
    if (!tip_)
        tip_ = new Tip(edit_);
    tip_->showText(text);
}

void TextBox::hideTip()
{
    if (tip_)
        tip_->hide();
}

QString TextBox::tip() const { return tip_ && tip_->isVisible() ? tip_->text() : QString(); }

void TextBox::setText(const QString& text)
{
    static_cast<ComposingEdit*>(edit_)->commitComposition();
    edit_->setText(text);
}

void TextBox::setTextUnheard(const QString& text)
{
    // A composition still open is the player's own: committed as setText commits it.
    static_cast<ComposingEdit*>(edit_)->commitComposition();
    withoutAccessibleEvents(edit_, [this, &text] { edit_->setText(text); });
}

// ---------------------------------------------------------------- PictureBox

namespace {
// The frame keeps its inner area on its contents, so children are placed from the
// inner corner and clipped at the inner edges.
class PictureFrame final : public QFrame {
public:
    PictureFrame(QWidget* parent) : QFrame(parent), area(new QWidget(this)) {}
    QWidget* area;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QFrame::resizeEvent(e);
        area->setGeometry(contentsRect());
    }
    // Focused, the area shows a ring in the highlight colour just inside its border, as
    // a focused button shows its own (from the moment the window opens); its grey stays.
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), kRingWidth, Qt::SolidLine, Qt::SquareCap,
                            Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        const int half = kRingWidth / 2;
        painter.drawRect(contentsRect().adjusted(half, half, -half - 1, -half - 1));
    }

private:
    static constexpr int kRingWidth = 2;
};
}  // namespace

PictureBox::PictureBox(Container& parent, const PictureSpec& settings)
    : Control(parent, new PictureFrame(parent.inner()), settings.rect),
      frame_(static_cast<QFrame*>(widget_)),
      area_(static_cast<PictureFrame*>(widget_)->area)
{
    frame_->setFocusPolicy(Qt::StrongFocus);
    frame_->setAutoFillBackground(true);
    if (settings.border) {
        frame_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame_->setLineWidth(2);
    }
    if (settings.back)
        setPaletteColour(frame_, QPalette::Window, *settings.back);
    finish(std::nullopt, true, true);
    area_->setGeometry(frame_->contentsRect());
}

QColor PictureBox::backColor() const { return frame_->palette().color(QPalette::Window); }

// ---------------------------------------------------------------- MenuItem

MenuItem::MenuItem(Form& form, const QString& caption) : action_(form.menu()->addAction(caption))
{
    QObject::connect(action_, &QAction::triggered, action_, [this] {
        if (onClick)
            onClick();
    });
}

QString MenuItem::caption() const { return action_ ? action_->text() : QString(); }

}  // namespace formkit
