// SPDX-License-Identifier: MIT
// Writes an icon image as the pixels the window system takes: 32-bit ARGB, not
// premultiplied, one pixel after the other in the machine's byte order, row by
// row, nothing else. The programs carry their window icon in this form, so that
// setting it decodes nothing (formkit::lazyFileIcon).
//   icon_pixels INPUT.png SIZE OUTPUT.argb
// With --sized, an image of any size, Qt's own resources included (a path that
// starts with ":/"), goes out after its width and height (two 32-bit numbers,
// the machine's byte order); an image Qt does not have gives an empty file.
//   icon_pixels --sized INPUT OUTPUT.argb

#include <QImage>
#include <QSaveFile>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    const bool sized = argc == 4 && QByteArrayView(argv[1]) == "--sized";
    if (argc != 4) {
        std::fputs("usage: icon_pixels INPUT.png SIZE OUTPUT.argb | icon_pixels --sized INPUT OUTPUT.argb\n", stderr);
        return 2;
    }
    // Qt Widgets' own images are its resources, there once the library is loaded.
    if (sized && !QWidget::staticMetaObject.className())
        return 1;
    const QImage image =
        QImage(QString::fromLocal8Bit(argv[sized ? 2 : 1])).convertToFormat(QImage::Format_ARGB32);
    const int size = QByteArray(argv[2]).toInt();
    if (!sized && (image.isNull() || image.width() != size || image.height() != size)) {
        std::fprintf(stderr, "icon_pixels: %s is not a %d x %d image\n", argv[1], size, size);
        return 1;
    }
    QSaveFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "icon_pixels: cannot write %s\n", argv[3]);
        return 1;
    }
    if (sized) {
        const quint32 dimensions[2] = {quint32(image.width()), quint32(image.height())};
        if (!image.isNull() && out.write(reinterpret_cast<const char*>(dimensions), sizeof dimensions) != sizeof dimensions) {
            std::fprintf(stderr, "icon_pixels: cannot write %s\n", argv[3]);
            return 1;
        }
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
