#pragma once
// Units, colours and the games' font face, one helper each.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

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

/// The font of a window that sets none: the gothic face at 9 pt.
QFont defaultWindowFont();

/// Maps the gothic face to an installed Japanese proportional gothic.
void installFontSubstitutes();

}  // namespace formkit
