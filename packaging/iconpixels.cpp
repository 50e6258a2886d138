// SPDX-License-Identifier: MIT
// Writes an icon image as the pixels the window system takes: 32-bit ARGB, not
// premultiplied, one pixel after the other in the machine's byte order, row by
// row, nothing else. The programs carry their window icon in this form, so that
// setting it decodes nothing (formkit::lazyFileIcon).
//   icon_pixels INPUT.png SIZE OUTPUT.argb

#include <QSaveFile>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: icon_pixels INPUT.png SIZE OUTPUT.argb\n", stderr);
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    const int size = QByteArray(argv[2]).toInt();
    if (image.isNull() || image.width() != size || image.height() != size) {
        std::fprintf(stderr, "icon_pixels: %s is not a %d x %d image\n", argv[1], size, size);
        return 1;
    }
    QSaveFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "icon_pixels: cannot write %s\n", argv[3]);
        return 1;
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const char*>(image.constScanLine(y));
        if (out.write(row, qint64(image.width()) * 4) != qint64(image.width()) * 4) {
            std::fprintf(stderr, "icon_pixels: cannot write %s\n", argv[3]);
            return 1;
        }
    }
    return out.commit() ? 0 : 1;
}
