#include "controls.h"

#include "tip.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGroupBox>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace formkit {

// ---------------------------------------------------------------- Control

Control::Control(Container& parent, QWidget* widget, const Rect& rect)
    : form_(parent.form()), widget_(widget), rect_(rect)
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
    rect_.left = twips;
    placeWidget();
}

void Control::setTop(int twips)
{
    rect_.top = twips;
    placeWidget();
}

void Control::setWidth(int twips)
{
    rect_.width = twips;
    placeWidget();
}

void Control::setHeight(int twips)
{
    rect_.height = twips;
    placeWidget();
}

void Control::placeWidget() { widget_->setGeometry(toPixels(rect_)); }

// ---------------------------------------------------------------- Label

namespace {
QAccessibleInterface* clickLabelAccessible(const QString& key, QObject* object);

class ClickLabel final : public QLabel {
public:
    explicit ClickLabel(QWidget* parent) : QLabel(parent)
    {
        // Before the label's first accessible is asked for: Qt keeps the first one.
        static const bool installed = (QAccessible::installFactory(clickLabelAccessible), true);
        Q_UNUSED(installed);
    }
    std::function<void()> clicked;
    std::function<bool()> takesClicks;  // whether the game handles a click on it
    bool showWhole = false;
    std::optional<CellGrid> grid;
    std::optional<NarrowFit> narrowFit;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        const QRect box = contentsRect();
        if (grid && !text().isEmpty() && text().size() <= grid->columns * grid->lines) {
            paintCells(*grid);
            return;
        }
        if (narrowFit && !text().isEmpty()) {
            paintNarrowed(*narrowFit);
            return;
        }
        if (!showWhole || text().isEmpty() || inkWidth(font()) <= box.width()) {
            QLabel::paintEvent(e);
            return;
        }
        // Too wide for one line: the largest face in which the caption, wrapped
        // between any two characters, fits the box. Sizes are tried by halving.
        QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAnywhere);
        QTextLayout layout(text());
        layout.setTextOption(option);
        QFont face = font();
        qreal leftOverhang = 0;
        const auto fits = [&](int pixels) {
            face.setPixelSize(pixels);
            // Slanted faces reach past their advances; keep that inside the box too.
            const QFontMetricsF metrics(face);
            leftOverhang = std::max(0.0, -metrics.boundingRect(text()).left());
            const qreal width = box.width() - (inkWidth(face) - metrics.horizontalAdvance(text()));
            layout.setFont(face);
            layout.beginLayout();
            qreal height = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, height));
                height += line.height();
            }
            layout.endLayout();
            return height <= box.height();
        };
        int low = 1, high = std::max(1, QFontInfo(font()).pixelSize());
        while (low < high) {
            const int mid = (low + high + 1) / 2;
            if (fits(mid))
                low = mid;
            else
                high = mid - 1;
        }
        fits(low);
        QPainter painter(this);
        drawFrame(&painter);
        painter.setPen(palette().color(foregroundRole()));
        painter.setClipRect(box);
        layout.draw(&painter, box.topLeft() + QPointF(leftOverhang, 0));
    }

    // One character a cell, each in the middle of its cell, in the grid's face.
    void paintCells(const CellGrid& cells)
    {
        QFont face = font();
        face.setPixelSize(cells.pixelSize);
        face.setStretch(cells.stretch);
        const QFontMetricsF metrics(face);
        QPainter painter(this);
        drawFrame(&painter);
        painter.setFont(face);
        painter.setPen(palette().color(foregroundRole()));
        const QRect box = contentsRect();
        painter.setClipRect(box);
        const QString shown = text();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const QRectF cell = cells.cell(int(i)).translated(box.topLeft());
            const QString c = shown.mid(i, 1);
            const QPointF pen(cell.left() + (cell.width() - metrics.horizontalAdvance(c)) / 2,
                              cell.top() + (cell.height() - metrics.height()) / 2 + metrics.ascent());
            painter.drawText(pen, c);
        }
    }

    // The caption at its full height on its own baseline, narrowed until its ink fits
    // between the margins; past half width it shrinks too, on the same baseline.
    void paintNarrowed(const NarrowFit& fit)
    {
        const QRect box = contentsRect();
        const double room = box.width() - fit.left - fit.right;
        const QString shown = text();
        QFont face = font();
        const double baseline = box.top() + QFontMetricsF(face).ascent();
        const auto inkOf = [&](const QFont& f) { return QFontMetricsF(f).boundingRect(shown); };
        int stretch = 100;
        while (stretch > 50 && inkOf(face).width() > room)
            face.setStretch(--stretch);
        while (face.pixelSize() > 1 && inkOf(face).width() > room)
            face.setPixelSize(face.pixelSize() - 1);
        const QRectF ink = inkOf(face);
        double x = box.left() + fit.left - ink.left();
        const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignHCenter)
            x += (room - ink.width()) / 2;
        else if (h & Qt::AlignRight)
            x += room - ink.width();
        QPainter painter(this);
        drawFrame(&painter);
        painter.setFont(face);
        painter.setPen(palette().color(foregroundRole()));
        painter.setClipRect(box);
        painter.drawText(QPointF(x, baseline), shown);
    }

    // The width the caption's ink takes in a face, overhangs of slanted glyphs included.
    qreal inkWidth(const QFont& face) const
    {
        const QFontMetricsF metrics(face);
        const QRectF ink = metrics.boundingRect(text());
        return std::max(metrics.horizontalAdvance(text()), ink.right()) - std::min(0.0, ink.left());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        pressed_ = e->button() == Qt::LeftButton;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A click: pressed and released over the label with the left button.
        const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        pressed_ = false;
        e->accept();
        if (click && clicked)
            clicked();
    }

private:
    bool pressed_ = false;
};

/// A label as assistive technology sees it: the caption as its name and, where
/// the game takes clicks on it, a press action that clicks it as the mouse
/// would, refused while it is hidden or disabled.
class ClickLabelAccessible final : public QAccessibleWidget {
public:
    explicit ClickLabelAccessible(ClickLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (clickable())
            names << pressAction();
        return names;
    }
    void doAction(const QString& action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (clickable())
            label()->clicked();
    }

private:
    ClickLabel* label() const { return static_cast<ClickLabel*>(widget()); }
    bool clickable() const
    {
        return label()->takesClicks && label()->takesClicks() && label()->isEnabled() && label()->isVisible();
    }
};

QAccessibleInterface* clickLabelAccessible(const QString& key, QObject* object)
{
    auto* label = key == QLatin1String("QLabel") ? dynamic_cast<ClickLabel*>(object) : nullptr;
    return label ? new ClickLabelAccessible(label) : nullptr;
}

void setPaletteColour(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette p = w->palette();
    if (p.color(role) == colour)
        return;
    p.setColor(role, colour);
    w->setPalette(p);
}
}  // namespace

Label::Label(Container& parent, const LabelSpec& settings)
    : Control(parent, new ClickLabel(parent.inner()), settings.rect),
      label_(static_cast<QLabel*>(widget_)),
      autoSize_(settings.autoSize)
{
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(settings.align | Qt::AlignTop);
    label_->setIndent(0);
    label_->setMargin(0);
    label_->setAutoFillBackground(true);
    if (settings.border) {
        label_->setFrameStyle(QFrame::Box | QFrame::Plain);
        label_->setLineWidth(1);
    }
    if (settings.back)
        setPaletteColour(label_, QPalette::Window, *settings.back);
    if (settings.fore)
        setPaletteColour(label_, QPalette::WindowText, *settings.fore);
    if (settings.cursor)
        label_->setCursor(*settings.cursor);
    label_->setText(settings.caption);
    static_cast<ClickLabel*>(label_)->showWhole = settings.showWhole;
    if (settings.colourDrawFrames > 0) {
        drawFrames_ = settings.colourDrawFrames;
        drawTimer_ = form_.time().makeTimer([this] { drawPendingColours(); });
    }
    static_cast<ClickLabel*>(label_)->clicked = [this] {
        if (onClick)
            onClick();
    };
    static_cast<ClickLabel*>(label_)->takesClicks = [this] { return bool(onClick); };
    finish(settings.font, settings.visible, settings.enabled);
    // A label is drawn on its container's own surface: every control with a surface of
    // its own lies over it, whichever was built first. Labels keep their order among themselves.
    for (QObject* sibling : parent.inner()->children()) {
        auto* w = qobject_cast<QWidget*>(sibling);
        if (w && w != label_ && !qobject_cast<QLabel*>(w)) {
            label_->stackUnder(w);
            break;
        }
    }
    // The table's size is the one the label was designed at; it follows the caption from
    // the first change, or from the window's opening if the load step leaves auto-size on.
    if (autoSize_) {
        if (form_.opened())
            fitToCaption();
        else
            fitPending_ = true;
    }
}

void Label::opening()
{
    if (std::exchange(fitPending_, false))
        fitToCaption();
}

QString Label::caption() const { return label_->text(); }

void Label::setCaption(const QString& caption)
{
    label_->setText(caption);
    if (autoSize_)
        fitToCaption();
}

QColor Label::backColor() const { return pendingBack_.value_or(label_->palette().color(QPalette::Window)); }
void Label::setBackColor(const QColor& colour) { writeColour(QPalette::Window, colour); }
QColor Label::foreColor() const { return pendingFore_.value_or(label_->palette().color(QPalette::WindowText)); }
void Label::setForeColor(const QColor& colour) { writeColour(QPalette::WindowText, colour); }

void Label::writeColour(QPalette::ColorRole role, const QColor& colour)
{
    if (!drawTimer_) {
        setPaletteColour(label_, role, colour);
        return;
    }
    (role == QPalette::Window ? pendingBack_ : pendingFore_) = colour;
    if (drawPending_)
        return;
    // Some refreshes from now the latest colours are drawn, whatever came meanwhile.
    const QScreen* screen = label_->screen();
    const qreal rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    drawPending_ = true;
    drawTimer_->start(int(std::ceil(drawFrames_ * 1000.0 / rate)));
}

void Label::drawPendingColours()
{
    drawTimer_->stop();
    drawPending_ = false;
    QPalette p = label_->palette();
    if (pendingBack_)
        p.setColor(QPalette::Window, *std::exchange(pendingBack_, std::nullopt));
    if (pendingFore_)
        p.setColor(QPalette::WindowText, *std::exchange(pendingFore_, std::nullopt));
    if (p != label_->palette())
        label_->setPalette(p);
}

void Label::setCellGrid(const std::optional<CellGrid>& grid)
{
    static_cast<ClickLabel*>(label_)->grid = grid;
    label_->update();
}

QRectF Label::cellRect(int index) const
{
    const auto& grid = static_cast<const ClickLabel*>(label_)->grid;
    return grid ? grid->cell(index).translated(label_->contentsRect().topLeft()) : QRectF();
}

void Label::setNarrowFit(const std::optional<NarrowFit>& fit)
{
    static_cast<ClickLabel*>(label_)->narrowFit = fit;
    label_->update();
}

void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    fitPending_ = false;
    if (on)
        fitToCaption();
}

void Label::setFont(const QFont& font)
{
    label_->setFont(font);
    if (autoSize_)
        fitToCaption();
}

void Label::fitToCaption()
{
    fitPending_ = false;
    const QFontMetricsF metrics(label_->font());
    const int frame = label_->frameWidth();
    const int w = int(std::ceil(metrics.horizontalAdvance(label_->text()))) + 2 * frame;
    const int h = int(std::ceil(metrics.height())) + 2 * frame;
    rect_.width = pixelsToTwips(w);
    rect_.height = pixelsToTwips(h);
    // Keep the left and top edges where the twips put them; the size is exact in pixels.
    const QRect placed = toPixels(rect_);
    label_->setGeometry(placed.left(), placed.top(), w, h);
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
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            e->accept();
            if (!e->isAutoRepeat())
                click();
            return;
        }
        // The arrow keys move the selection of a frame's option buttons, not the focus between buttons.
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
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
        if (onClick)
            onClick();
    });
    finish(settings.font, settings.visible, true);
}

QString CommandButton::caption() const { return button_->text(); }

// ---------------------------------------------------------------- Frame and option buttons

Frame::Frame(Container& parent, const FrameSpec& settings)
    : Control(parent, new QGroupBox(settings.caption, parent.inner()), settings.rect)
{
    finish(settings.font, true, true);
}

QWidget* Frame::inner() { return widget_; }

OptionButton::OptionButton(Frame& frame, const OptionSpec& settings)
    : Control(frame, new QRadioButton(settings.caption, frame.inner()), settings.rect),
      button_(static_cast<QRadioButton*>(widget_)),
      frame_(frame)
{
    button_->setFocusPolicy(Qt::StrongFocus);
    button_->setChecked(settings.value);
    // The boxes of the tables are narrow: keep the caption beside the indicator.
    button_->setStyleSheet(QStringLiteral("QRadioButton { spacing: 2px; }"));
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
        const bool repeat = !ending_ && !committed_.isEmpty() && e->preeditString().isEmpty() &&
                            e->commitString() == committed_;
        if (!e->preeditString().isEmpty() || repeat)
            committed_.clear();
        if (repeat)
            return;
        if (ending_ && !e->commitString().isEmpty())
            committedNested_ = true;
        preedit_ = e->preeditString();
        QLineEdit::inputMethodEvent(e);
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

TextBox::TextBox(Container& parent, const TextBoxSpec& settings)
    : Control(parent, new ComposingEdit(settings.text, parent.inner()), settings.rect),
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

// ---------------------------------------------------------------- Timer

Timer::Timer(Form& form, const TimerSpec& settings)
    : driver_(form.time().makeTimer([this] {
          if (enabled_ && onTick)
              onTick();
      })),
      interval_(settings.interval),
      drawPaced_(settings.drawPaced)
{
    setEnabled(settings.enabled);
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    restart();
}

void Timer::setInterval(int ms)
{
    interval_ = ms;
    restart();
}

int Timer::tickEvery() const { return drawPaced_ ? std::max(interval_, kDrawPaceMs) : interval_; }

void Timer::restart()
{
    if (enabled_ && interval_ > 0)
        driver_->start(tickEvery());
    else
        driver_->stop();
}

}  // namespace formkit
