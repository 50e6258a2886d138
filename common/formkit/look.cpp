// SPDX-License-Identifier: MIT
#include "look.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <functional>

namespace formkit {

int twipsToPixels(int twips) { return int(std::lround(twips / double(kTwipsPerPixel))); }
int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

QRect toPixels(const Rect& r)
{
    // Convert the edges, not the size, so that adjacent controls stay adjacent.
    const int left = twipsToPixels(r.left);
    const int top = twipsToPixels(r.top);
    return QRect(left, top, twipsToPixels(r.left + r.width) - left, twipsToPixels(r.top + r.height) - top);
}

QFont gothic(const FontSpec& settings)
{
    // The installed face the gothic maps to, asked for by its own name: Qt finds
    // it at once. Asked for as the gothic, Qt finds no such family, sorts every
    // installed font for fallbacks (about 4 ms at the first window) and only
    // then takes the substitute. Without substitutes this is the gothic itself.
    QFont font(QFont::substitute(kGothicFace));
    font.setPixelSize(std::max(1, int(std::lround(settings.points * 4.0 / 3.0))));
    font.setBold(settings.bold);
    font.setItalic(settings.italic);
    if (settings.stretch != 100)
        font.setStretch(settings.stretch);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

namespace {
// The largest n from lowest to highest for which fits(n) holds, where fits holds
// up to some n and no further; lowest where nothing above it fits. Looked for
// from a guess, since each n tried may be a font engine of its own (about a
// millisecond the first time).
int largestFitting(int lowest, int highest, int guess, const std::function<bool(int)>& fits)
{
    int n = std::clamp(guess, lowest, highest);
    if (fits(n)) {
        while (n < highest && fits(n + 1))
            ++n;
        return n;
    }
    while (n > lowest) {
        --n;
        if (n == lowest || fits(n))
            return n;
    }
    return lowest;
}
}  // namespace

int stretchToFit(const FontSpec& face, const QStringList& texts, double width, double margin,
                 std::optional<int> foretold)
{
    const auto metricsAt = [&](int stretch) {
        FontSpec narrowed = face;
        narrowed.stretch = stretch;
        return QFontMetricsF(gothic(narrowed));
    };
    const auto fits = [&](const QFontMetricsF& metrics) {
        for (const QString& text : texts) {
            const QRectF ink = metrics.boundingRect(text);
            const double pen = (width - metrics.horizontalAdvance(text)) / 2;
            if (pen + ink.left() < margin || pen + ink.right() > width - margin)
                return false;
        }
        return true;
    };
    if (foretold && *foretold >= 1 && *foretold <= face.stretch && fits(metricsAt(*foretold)))
        return *foretold;
    const QFontMetricsF own = metricsAt(face.stretch);
    if (face.stretch <= 1 || fits(own))
        return face.stretch;
    // Widths scale with the stretch: those at the face's own say where to look.
    double scale = 1.0;
    for (const QString& text : texts) {
        const QRectF ink = own.boundingRect(text);
        const double half = own.horizontalAdvance(text) / 2;
        const double reach = std::max(half - ink.left(), ink.right() - half);  // from the middle to the farther ink
        if (reach > 0)
            scale = std::min(scale, (width / 2 - margin) / reach);
    }
    return largestFitting(1, face.stretch - 1, int(std::floor(face.stretch * scale)),
                          [&](int stretch) { return fits(metricsAt(stretch)); });
}

QRectF CellGrid::cell(int index) const
{
    return QRectF((index % columns) * pitchX, (index / columns) * pitchY, pitchX, pitchY);
}

CellGrid cellGrid(int cells, const QSizeF& box, const FontSpec& design, const QString& characters, double gapPixels)
{
    // Narrower than half its width a character is hard to tell apart: take another line first.
    constexpr int kNarrowest = 50;
    cells = std::max(1, cells);
    const int designPixels = gothic(design).pixelSize();
    const double designHeight = QFontMetricsF(gothic(design)).height();
    CellGrid best;
    for (int lines = 1; lines <= cells; ++lines) {
        CellGrid grid{.cells = cells, .columns = (cells + lines - 1) / lines, .lines = lines};
        grid.pitchY = box.height() / lines;
        // Line heights scale with the face: the design face's says where to look.
        FontSpec face = design;
        const int pixels = largestFitting(1, designPixels, int(designPixels * grid.pitchY / designHeight), [&](int px) {
            face.points = px * 3.0 / 4.0;
            return QFontMetricsF(gothic(face)).height() <= grid.pitchY;
        });
        face.points = pixels * 3.0 / 4.0;
        grid.pixelSize = pixels;
        const QFontMetricsF metrics(gothic(face));
        double advance = 0, ink = 0;
        for (QChar c : characters) {
            advance = std::max(advance, metrics.horizontalAdvance(c));
            ink = std::max(ink, metrics.boundingRect(c).width());
        }
        grid.pitchX = std::min(advance, box.width() / grid.columns);
        // A character's ink narrowed to leave the gap within its cell.
        const int foretold =
            ink <= 0 ? 100 : std::clamp(int(std::floor(100 * (grid.pitchX - gapPixels) / ink)), 1, 100);
        grid.stretch = largestFitting(1, foretold, foretold, [&](int stretch) {
            face.stretch = stretch;
            const QFontMetricsF narrowed(gothic(face));
            double widest = 0;
            for (QChar c : characters)
                widest = std::max(widest, narrowed.boundingRect(c).width());
            return widest <= grid.pitchX - gapPixels;
        });
        // Faces shrink as lines are added: the first grid wide enough is the largest.
        if (grid.stretch >= kNarrowest)
            return grid;
        if (best.cells == 0 || grid.stretch * grid.pixelSize > best.stretch * best.pixelSize)
            best = grid;
        if (pixels <= 2)
            break;
    }
    return best;
}

QFont defaultWindowFont() { return gothic(9.0); }

void installFontSubstitutes()
{
    // Proportional Japanese gothics first; the fixed-pitch ones only as a last resort.
    QStringList faces = {
        QStringLiteral("IPAPGothic"),  // Debian: fonts-ipafont-gothic
        QStringLiteral("Noto Sans CJK JP"),  // Debian: fonts-noto-cjk
        QStringLiteral("VL PGothic"),
        QStringLiteral("TakaoPGothic"),
        QStringLiteral("MS PGothic"),  // Windows
        QStringLiteral("Hiragino Kaku Gothic ProN"),  // macOS
        QStringLiteral("Hiragino Sans"),
        QStringLiteral("Yu Gothic"),
        QStringLiteral("IPAGothic"),
    };
    // The installed ones first, in that order, so that the first is the face gothic() names.
    const QStringList installed = QFontDatabase::families();
    std::stable_partition(faces.begin(), faces.end(),
                          [&installed](const QString& face) { return installed.contains(face, Qt::CaseInsensitive); });
    QFont::insertSubstitutions(kGothicFace, faces);
}

QColor faceColour() { return QGuiApplication::palette().color(QPalette::Window); }

}  // namespace formkit
