// SPDX-License-Identifier: MIT
// The lazily read icon: the same sizes, picks and pixmaps as QIcon::addFile,
// with each file read only when a pixmap is first asked of it.
#include "formkit/lazyicon.h"
#include "testing/gametest.h"

#include <QImage>
#include <QTemporaryDir>

using namespace formkit;

namespace {
QString writePng(const QTemporaryDir& dir, int side, const QColor& colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = dir.filePath(QStringLiteral("%1.png").arg(side));
    image.save(path);
    return path;
}
}  // namespace

class LazyIconTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QList<std::pair<QSize, QString>> files_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        files_ = {{QSize(16, 16), writePng(dir_, 16, Qt::red)}, {QSize(64, 64), writePng(dir_, 64, Qt::blue)}};
    }

    void picksAndScalesAsQIconDoes_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<int>("mode");
        QTest::newRow("smaller than all") << QSize(8, 8) << int(QIcon::Normal);
        QTest::newRow("exactly the small one") << QSize(16, 16) << int(QIcon::Normal);
        QTest::newRow("between the two") << QSize(20, 20) << int(QIcon::Normal);
        QTest::newRow("exactly the large one") << QSize(64, 64) << int(QIcon::Normal);
        QTest::newRow("larger than all") << QSize(100, 100) << int(QIcon::Normal);
        QTest::newRow("another shape") << QSize(40, 10) << int(QIcon::Normal);
        QTest::newRow("disabled") << QSize(20, 20) << int(QIcon::Disabled);
    }

    // Whatever is asked, the lazy icon answers with the pixmap QIcon::addFile gives.
    void picksAndScalesAsQIconDoes()
    {
        QFETCH(QSize, asked);
        QFETCH(int, mode);
        QIcon eager;
        for (const auto& [size, file] : files_)
            eager.addFile(file, size);
        const QIcon lazy = lazyFileIcon(files_);
        QCOMPARE(lazy.availableSizes(), eager.availableSizes());
        QCOMPARE(lazy.actualSize(asked), eager.actualSize(asked));
        const QImage got = lazy.pixmap(asked, QIcon::Mode(mode)).toImage();
        const QImage want = eager.pixmap(asked, QIcon::Mode(mode)).toImage();
        QCOMPARE(got.size(), want.size());
        QCOMPARE(got.convertToFormat(QImage::Format_ARGB32), want.convertToFormat(QImage::Format_ARGB32));
    }

    // A file is read when its pixmap is first asked for, not when the icon is made.
    void readsAFileOnlyWhenAskedFor()
    {
        QTemporaryDir dir;
        const QList<std::pair<QSize, QString>> files = {{QSize(16, 16), writePng(dir, 16, Qt::red)}};
        const QIcon icon = lazyFileIcon(files);
        writePng(dir, 16, Qt::green);
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
        QCOMPARE(icon.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::green));
    }

    void noFilesGiveNoIcon() { QVERIFY(lazyFileIcon({}).isNull()); }
};

FORMKIT_TEST_MAIN(LazyIconTest)
#include "test_lazyicon.moc"
