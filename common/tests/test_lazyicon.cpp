// SPDX-License-Identifier: MIT
// The lazily read icon: the same sizes, picks and pixmaps as QIcon::addFile,
// with each file read only when a pixmap is first asked of it.
#include "formkit/lazyicon.h"
#include "testing/gametest.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

using namespace formkit;

namespace {
QString writePng(const QTemporaryDir& dir, int side, const QColor& colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = dir.filePath(QStringLiteral("%1.png").arg(side));
    image.save(path, "png");
    return path;
}
// Whether any of Qt's image-format plugins is loaded in this process.
bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

// A menu bar, whose overflow button asks the style for its icon, and a group box,
// which Fusion draws from an image of its resources.
class MenuAndFrame : public Form {
public:
    explicit MenuAndFrame(Runtime rt) : Form(rt, {.caption = "menu", .clientWidth = 3000, .clientHeight = 2000}) {}
    MenuItem mnu{*this, "役(click)"};
    Frame Frame1{*this, {.caption = "掛け金", .rect = {0, 0, 1800, 1100}}};
};
}  // namespace

class LazyIconTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QList<std::pair<QSize, QString>> files_;
    // Written when first needed: writing an image may load Qt's image plugins.
    const QList<std::pair<QSize, QString>>& files()
    {
        if (files_.isEmpty())
            files_ = {{QSize(16, 16), writePng(dir_, 16, Qt::red)}, {QSize(64, 64), writePng(dir_, 64, Qt::blue)}};
        return files_;
    }

private slots:
    // Runs first, before any other test reads an image.
    void menuBarAndGroupBoxAreMadeAndDrawnWithoutImagePlugins()
    {
        if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            QSKIP("the style is not Fusion");
        QVERIFY(!imagePluginLoaded());
        testing::TestRuntime rt;
        MenuAndFrame w(rt.runtime());
        testing::showWindow(w);
        testing::letWindowDraw(&w);
        QVERIFY(!imagePluginLoaded());
        // What the style draws is its own: the frame's image as Qt reads it, the
        // overflow icon as Fusion makes it, once asked for.
        QCOMPARE(QPixmap(kGroupBoxImage).toImage(), QPixmap::fromImage(QImageReader(kGroupBoxImage).read()).toImage());
        // ... read from the pixels the program carries (as the games do), with nothing decoded.
        QCOMPARE(readSizedPixels(kGroupBoxPixels), QImageReader(kGroupBoxImage).read().convertToFormat(QImage::Format_ARGB32));
        QVERIFY(readSizedPixels(kGroupBoxImage).isNull());
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
        for (auto icon : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
            QCOMPARE(QApplication::style()->standardIcon(icon).pixmap(16).toImage(),
                     fusion->standardIcon(icon).pixmap(16).toImage());
    }

    void initTestCase()
    {
        QVERIFY(dir_.isValid());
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
        for (const auto& [size, file] : files())
            eager.addFile(file, size);
        const QIcon lazy = lazyFileIcon(files());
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
