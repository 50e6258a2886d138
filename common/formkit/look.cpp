#include "look.h"

#include <cmath>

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
    QFont font(kGothicFace);
    font.setPixelSize(std::max(1, int(std::lround(settings.points * 4.0 / 3.0))));
    font.setBold(settings.bold);
    font.setItalic(settings.italic);
    if (settings.stretch != 100)
        font.setStretch(settings.stretch);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont defaultWindowFont() { return gothic(9.0); }

void installFontSubstitutes()
{
    // Proportional Japanese gothics first; the fixed-pitch ones only as a last resort.
    QFont::insertSubstitutions(kGothicFace, {
        QStringLiteral("IPAPGothic"),            // Debian: fonts-ipafont-gothic
        QStringLiteral("Noto Sans CJK JP"),      // Debian: fonts-noto-cjk
        QStringLiteral("VL PGothic"),
        QStringLiteral("TakaoPGothic"),
        QStringLiteral("MS PGothic"),            // Windows
        QStringLiteral("Hiragino Kaku Gothic ProN"),  // macOS
        QStringLiteral("Hiragino Sans"),
        QStringLiteral("Yu Gothic"),
        QStringLiteral("IPAGothic"),
    });
}

}  // namespace formkit
