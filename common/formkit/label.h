// SPDX-License-Identifier: MIT
#pragma once
// The label of the window tables: a caption in a box, in the window's colours,
// clicked like a button where the game takes clicks on it. Beyond the plain
// caption it can size itself to the caption (auto-size), show a caption too
// wide for it whole (wrapped anywhere, in a smaller face), draw one character
// a cell of a fixed grid, and draw the caption narrowed to fit its margins. Assistive
// technology reads the caption as its name and, where the game takes clicks,
// can press it.

#include "controls.h"

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace formkit {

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
    void settleSize() const override;

private:
    void fitToCaption();
    void fitNow();
    QLabel* label_;
    bool autoSize_;
    // Built with auto-size on: the design size stands until the window opens.
    bool fitPending_ = false;
    // Hidden: the fit waits until the size is read, the label shows, or the window's first frame is out.
    bool fitWaits_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace formkit
