// SPDX-License-Identifier: MIT
#include "label.h"

#include "firstframe.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace formkit {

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

QColor Label::backColor() const { return label_->palette().color(QPalette::Window); }
void Label::setBackColor(const QColor& colour) { setPaletteColour(label_, QPalette::Window, colour); }
QColor Label::foreColor() const { return label_->palette().color(QPalette::WindowText); }
void Label::setForeColor(const QColor& colour) { setPaletteColour(label_, QPalette::WindowText, colour); }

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
    settleSize();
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
    // A hidden label's size shows nowhere: its fit, a font engine of its own the
    // first time, need not hold up the window's first frame.
    if (!label_->isVisibleTo(&form_)) {
        if (!std::exchange(fitWaits_, true))
            afterFirstFrame(form_, [this, alive = std::weak_ptr<bool>(alive_)] {
                if (alive.lock())
                    settleSize();
            });
        return;
    }
    fitNow();
}

void Label::settleSize() const
{
    if (fitWaits_)
        const_cast<Label*>(this)->fitNow();
}

void Label::fitNow()
{
    fitWaits_ = false;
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

}  // namespace formkit
