// SPDX-License-Identifier: MIT
#include "lazyicon.h"

#include <QApplication>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <map>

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
        QPixmap& read = read_[file->second];
        if (read.isNull())
            read = readImage(file->second);
        QPixmap pm = read;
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

QIcon lazyFileIcon(const QList<std::pair<QSize, QString>>& files)
{
    return files.isEmpty() ? QIcon() : QIcon(new LazyFileIconEngine(files));
}

}  // namespace formkit
