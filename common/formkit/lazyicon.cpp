// SPDX-License-Identifier: MIT
#include "lazyicon.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QResource>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace formkit {

namespace {
// Read as the format its suffix names. Left to detect the format, Qt's image
// reader first loads every image-format plugin installed (gif, ico, jpeg with
// libjpeg, ...) and asks each whether it reads the file, even a PNG, which Qt
// reads itself: about 2 ms at start-up, for nothing.
QPixmap readImage(const QString& file)
{
    QImageReader reader(file, QFileInfo(file).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    // A file whose suffix does not name its format is still read, by detection.
    return image.isNull() ? QPixmap(file) : QPixmap::fromImage(image);
}

// An icon's pixels ready for the window system (packaging/iconpixels.cpp), read
// where they lie in the program: nothing to decode, nothing kept. Null unless
// the file is a resource, uncompressed, that holds exactly size's pixels.
QImage readPixels(const QString& file, const QSize& size)
{
    const QResource resource(file);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() != qint64(size.width()) * size.height() * 4)
        return {};
    return QImage(resource.data(), size.width(), size.height(), size.width() * 4, QImage::Format_ARGB32);
}

// Hands back to the system the whole pages of data this process only reads
// again rarely, if ever: pages read from the program file are dropped (the next
// read finds them in the file again), others go where the system keeps what is
// paged out. Nothing in the data changes.
void giveBackPages(const uchar* data, qsizetype size)
{
#if defined(__linux__) && defined(MADV_PAGEOUT)
    static const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr begin = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(page - 1);
    if (data && end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_PAGEOUT);  // a hint: refused on older kernels
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

bool isPixels(const QString& file) { return file.endsWith(QLatin1String(".argb")); }

class LazyFileIconEngine final : public QIconEngine {
public:
    explicit LazyFileIconEngine(QList<std::pair<QSize, QString>> files) : files_(std::move(files)) {}

    QIconEngine* clone() const override { return new LazyFileIconEngine(*this); }
    QString key() const override { return QStringLiteral("formkit.lazyfile"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const auto& file : files_)
            sizes.append(file.first);
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const auto* file = bestMatch(size);
        return file ? fitted(file->first, size) : QSize();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const auto* file = bestMatch(size);
        if (!file)
            return {};
        QPixmap pm;
        if (isPixels(file->second)) {
            // Made afresh each time: kept, the largest size would stay in memory for good.
            const QImage pixels = readPixels(file->second, file->first);
            pm = QPixmap::fromImage(pixels);
            // The pixmap holds its own copy: the program's pages of these pixels
            // (a quarter of a megabyte at 256 px) go back until they are next read.
            giveBackPages(pixels.constBits(), pixels.sizeInBytes());
        } else {
            QPixmap& read = read_[file->second];
            if (read.isNull())
                read = readImage(file->second);
            pm = read;
        }
        const QSize actual = fitted(pm.size(), size);
        if (!pm.isNull() && pm.size() != actual)
            pm = pm.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal && !pm.isNull() && QApplication::style()) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }

private:
    // As QIcon::addFile picks, by area: of two, the smaller if both are at least
    // as large as asked, else the larger.
    const std::pair<QSize, QString>* bestMatch(const QSize& size) const
    {
        const auto area = [](const QSize& s) { return qint64(s.width()) * s.height(); };
        const std::pair<QSize, QString>* best = nullptr;
        for (const auto& file : files_) {
            if (!best) {
                best = &file;
                continue;
            }
            const qint64 a = area(file.first), b = area(best->first);
            const qint64 pick = std::min(a, b) >= area(size) ? std::min(a, b) : std::max(a, b);
            if (pick == a)
                best = &file;
        }
        return best;
    }

    // Scaled down to fit the size asked for, keeping its shape; never scaled up.
    static QSize fitted(QSize actual, const QSize& size)
    {
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QList<std::pair<QSize, QString>> files_;
    std::map<QString, QPixmap> read_;
};
}  // namespace

namespace {
// An icon made by a function the first time it is drawn or measured.
class DeferredIconEngine final : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }
    QString key() const override { return QStringLiteral("formkit.deferred"); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    const QIcon& icon()
    {
        if (make_) {
            icon_ = make_();
            make_ = nullptr;
        }
        return icon_;
    }

    std::function<QIcon()> make_;
    QIcon icon_;
};

// The application's style, with its toolbar-extension icons made when first drawn.
class DeferredExtensionIconStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        // Made without the option and the widget, which may be gone by then; the
        // style reads neither for these icons but the option's text direction.
        const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
        return QIcon(new DeferredIconEngine([base = QPointer<QStyle>(baseStyle()), icon, direction] {
            if (!base)
                return QIcon();
            QStyleOption sameDirection;
            sameDirection.direction = direction;
            return base->standardIcon(icon, &sameDirection);
        }));
    }
};
}  // namespace

QIcon lazyFileIcon(const QList<std::pair<QSize, QString>>& files)
{
    return files.isEmpty() ? QIcon() : QIcon(new LazyFileIconEngine(files));
}

namespace {
// A value as QPixmap writes it into the names of the pixmaps it caches: two hex
// digits a byte, in the order of the bytes in memory, the low digit first.
template <class T>
QString cacheNameHex(T value)
{
    QString out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out += QLatin1Char(digits[bytes[i] & 0xf]);
        out += QLatin1Char(digits[bytes[i] >> 4]);
    }
    return out;
}
}  // namespace

QImage readSizedPixels(const QString& file)
{
    const QResource resource(file);
    quint32 dimensions[2] = {};
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() < qint64(sizeof dimensions))
        return {};
    std::memcpy(dimensions, resource.data(), sizeof dimensions);
    const qint64 row = qint64(dimensions[0]) * 4;
    if (dimensions[0] == 0 || dimensions[1] == 0 || dimensions[0] > 4096 || dimensions[1] > 4096 ||
        resource.size() != qint64(sizeof dimensions) + row * dimensions[1])
        return {};
    QImage image(static_cast<int>(dimensions[0]), static_cast<int>(dimensions[1]), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), resource.data() + sizeof dimensions + y * row, size_t(row));
    return image;
}

bool cacheImageFile(const QString& file, const char* format, const QString& pixels)
{
    // Decoding a PNG brings in libpng, zlib and libm's tables: 0.3 MiB resident.
    QImage image = pixels.isEmpty() ? QImage() : readSizedPixels(pixels);
    if (image.isNull()) {
        QImageReader reader(file, format);
        reader.setAutoDetectImageFormat(false);
        image = reader.read();
    }
    if (image.isNull())
        return false;
    // The name QPixmap::load keeps a pixmap read from a file by: the file's path,
    // time and size, and the kind of pixmap (0, a plain one).
    const QFileInfo info(file);
    const QString name = QStringLiteral("qt_pixmap") + info.absoluteFilePath() +
                         cacheNameHex(uint(info.lastModified().toSecsSinceEpoch())) +
                         cacheNameHex(quint64(info.size())) + cacheNameHex(uint(0));
    return QPixmapCache::insert(name, QPixmap::fromImage(image));
}

void makeStyleIconsWhenDrawn()
{
    if (!dynamic_cast<DeferredExtensionIconStyle*>(QApplication::style()))
        QApplication::setStyle(new DeferredExtensionIconStyle(QApplication::style()));
}

}  // namespace formkit
