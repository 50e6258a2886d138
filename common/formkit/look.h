// SPDX-License-Identifier: MIT
#pragma once
// Units, colours and the games' font face, one helper each.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace formkit {

/// 15 twips to a logical pixel; Qt scales logical pixels on HiDPI screens.
constexpr int kTwipsPerPixel = 15;

int twipsToPixels(int twips);
int pixelsToTwips(int pixels);

/// A place and size in twips, measured from the container's inner top-left corner.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

QRect toPixels(const Rect& twips);

/// An RGB colour, each component 0-255.
inline QColor rgb(int red, int green, int blue) { return QColor(red, green, blue); }

/// The default face colour, the system's colour for control faces: what a control of a
/// table shows behind its text where the table gives it no back colour, also inside a
/// picture area of another colour.
QColor faceColour();

/// The face every window table names.
inline const QString kGothicFace = QStringLiteral("ＭＳ Ｐゴシック");

/// A font of a window table: the gothic face at a point size.
struct FontSpec {
    double points = 9.0;
    bool bold = false;
    bool italic = false;
    int stretch = 100;  ///< percent of the normal width; lets wide glyphs fit a fixed box
};

/// The gothic face at the given size, in logical pixels as the twips are
/// (a point is 4/3 of a pixel), so text keeps its size beside the layout.
QFont gothic(const FontSpec& settings);
inline QFont gothic(double points, bool bold = false, bool italic = false)
{
    return gothic(FontSpec{points, bold, italic});
}

/// The largest stretch, from the face's own down to 1 %, at which each text, placed
/// by its advance in the middle of a box width pixels wide, keeps its ink margin
/// pixels clear of both sides of the box. Each stretch tried is a font engine of its
/// own: foretold, the stretch this search found before for the same face and box,
/// is taken as soon as the texts fit at it, without a face of any other stretch.
int stretchToFit(const FontSpec& face, const QStringList& texts, double width, double margin,
                 std::optional<int> foretold = std::nullopt);

/// A fixed layout for up to `cells` characters of one row: as few lines and as large
/// a face as fit the box, each character in a cell of its own, so that a character
/// keeps its place and size while the text grows. Pixels, from the box's corner.
struct CellGrid {
    int cells = 0;
    int columns = 1;
    int lines = 1;
    double pitchX = 0;  ///< width of a cell
    double pitchY = 0;  ///< height of a line
    int pixelSize = 0;  ///< face height
    int stretch = 100;  ///< face width, percent
    /// Where character `index` is drawn.
    QRectF cell(int index) const;
};

/// The grid for `cells` characters in a box: the largest face, at most the design
/// face's size, whose lines fill the box's height and whose characters (any of
/// `characters`) keep at least gapPixels of clear space between neighbours.
CellGrid cellGrid(int cells, const QSizeF& box, const FontSpec& design, const QString& characters,
                  double gapPixels = 2);

/// The font of a window that sets none: the gothic face at 9 pt.
QFont defaultWindowFont();

/// Maps the gothic face to an installed Japanese proportional gothic.
void installFontSubstitutes();

}  // namespace formkit
