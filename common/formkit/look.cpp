#include "look.h"

#include <QFontDatabase>
#include <algorithm>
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

QFont defaultWindowFont() { return gothic(9.0); }

void installFontSubstitutes()
{
    // Proportional Japanese gothics first; the fixed-pitch ones only as a last resort.
    QStringList faces = {
        QStringLiteral("IPAPGothic"),            // Debian: fonts-ipafont-gothic
        QStringLiteral("Noto Sans CJK JP"),      // Debian: fonts-noto-cjk
        QStringLiteral("VL PGothic"),
        QStringLiteral("TakaoPGothic"),
        QStringLiteral("MS PGothic"),            // Windows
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

}  // namespace formkit
