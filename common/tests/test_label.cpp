// SPDX-License-Identifier: MIT
// The label and the look: places in twips, auto-size, whole captions, its accessible press, the gothic face.
#include "samplewindows.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <cmath>
#include <optional>

using namespace formkit;
using namespace formkit::testing;

class LabelTest : public QObject {
    Q_OBJECT
private slots:
    // Assistive technology (and a desktop without a pointer) can press a label the
    // game takes clicks on; it takes the press only where the mouse could click.
    void aLabelThatTakesClicksCanBePressedFromTheAccessibilityBus()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        w.show();
        int clicks = 0;
        w.Label1.onClick = [&] { ++clicks; };
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(w.Label1.widget());
        QVERIFY(label && label->actionInterface());
        QCOMPARE(label->role(), QAccessible::StaticText);
        QCOMPARE(label->text(QAccessible::Name), QStringLiteral("ラベル"));
        const auto press = [&] {
            const bool offered =
                label->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
            label->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            return offered;
        };
        QVERIFY(press());
        QCOMPARE(clicks, 1);
        w.Label1.setEnabled(false);
        QVERIFY(!press());
        w.Label1.setEnabled(true);
        w.Label1.setVisible(false);
        QVERIFY(!press());
        QCOMPARE(clicks, 1);
        // A label the game takes no clicks on offers no press.
        QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(w.inPicture.widget());
        QVERIFY(plain);
        QCOMPARE(plain->text(QAccessible::Name), QStringLiteral("蝿"));
        QVERIFY(!plain->actionInterface() ||
                !plain->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    void twipsPlaceControlsAndLabelsSizeToTheirCaption()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        w.show();
        QCOMPARE(w.centralWidget()->size(), QSize(300, 200));
        QCOMPARE(w.Command1.widget()->geometry(), QRect(0, 80, 40, 20));
        w.Label1.setLeft(w.Label1.left() + 10);  // twips are kept exactly, pixels rounded
        w.Label1.setLeft(w.Label1.left() + 10);
        QCOMPARE(w.Label1.left(), 620);
        QCOMPARE(w.Label1.widget()->x(), 41);
        w.Label1.setAutoSize(true);
        const int oneWord = w.Label1.width();
        w.Label1.setCaption("ラベルラベル");
        const int twoWords = w.Label1.width();
        QVERIFY(twoWords > oneWord * 3 / 2);
        w.Label1.setAutoSize(false);
        w.Label1.setCaption("ラ");
        QCOMPARE(w.Label1.width(), twoWords);
    }

    // A hidden auto-size label is never drawn at its size, and its fit waits: yet its
    // size, once read, is the fitted one, it shows at that size, and by the time the
    // window's first frame is out its widget has it as well.
    void hiddenAutoSizeLabelIsFittedWhenItsSizeIsReadOrItShows()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        const LabelSpec hidden{
            .caption = "蝿", .rect = {0, 0, 1800, 1800}, .font = FontSpec{27.75, true}, .autoSize = true, .visible = false};
        Label read(w, hidden), shown(w, hidden), left(w, hidden);
        const QFontMetricsF metrics(gothic(27.75, true));
        const QSize fitted(int(std::ceil(metrics.horizontalAdvance("蝿"))), int(std::ceil(metrics.height())));
        w.show();
        QCOMPARE(read.width(), pixelsToTwips(fitted.width()));
        QCOMPARE(read.height(), pixelsToTwips(fitted.height()));
        shown.setVisible(true);
        QCOMPARE(shown.widget()->size(), fitted);
        read.setWidth(3000);  // set by hand with auto-size on: stands until the caption changes
        QCOMPARE(read.width(), 3000);
        awaitExposed(w);
        letWindowDraw(&w);
        QCoreApplication::processEvents();
        QCOMPARE(left.widget()->size(), fitted);
        QCOMPARE(read.width(), 3000);
    }

    // A stretch foretold is taken where the texts fit at it, without a search; one
    // at which they do not fit, or out of range, leaves the search to find it.
    void stretchToFitTakesAForetoldStretchOnlyWhereTheTextsFit_data()
    {
        const QStringList digits{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
        const FontSpec face{.points = 72};
        const int searched = stretchToFit(face, digits, 46, 3);
        QVERIFY(searched < 80);  // the digits of a 72-point gothic need narrowing for a 46-pixel box
        QTest::addColumn<std::optional<int>>("foretold");
        QTest::addColumn<int>("expected");
        QTest::newRow("none") << std::optional<int>() << searched;
        QTest::newRow("the searched one") << std::optional<int>(searched) << searched;
        QTest::newRow("narrower, fitting") << std::optional<int>(searched - 10) << searched - 10;
        QTest::newRow("too wide") << std::optional<int>(searched + 20) << searched;
        QTest::newRow("past the face's own") << std::optional<int>(150) << searched;
        QTest::newRow("none at all") << std::optional<int>(0) << searched;
    }
    void stretchToFitTakesAForetoldStretchOnlyWhereTheTextsFit()
    {
        QFETCH(std::optional<int>, foretold);
        QFETCH(int, expected);
        QCOMPARE(stretchToFit(FontSpec{.points = 72}, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 46, 3, foretold),
                 expected);
    }

    void longCaptionIsShownWholeInASmallerWrappedFace()
    {
        TestRuntime rt;
        Rows w(rt.runtime());
        w.show();
        // A short caption looks as in any label.
        w.plain.setCaption("\u2191\u2193");
        w.whole.setCaption("\u2191\u2193");
        QCOMPARE(drawn(w.whole), drawn(w.plain));
        // Thirty arrows in a box for three: changing any one of them changes the picture.
        const QString arrows = QString(30, QChar(0x2191));
        w.whole.setCaption(arrows);
        const QImage before = drawn(w.whole);
        for (qsizetype at : {0, 14, 29}) {
            QString changed = arrows;
            changed[at] = QChar(0x2193);
            w.whole.setCaption(changed);
            QVERIFY2(drawn(w.whole) != before, qPrintable(QString::number(at)));
        }
        // Only the drawing changes.
        w.whole.setCaption(arrows);
        QCOMPARE(w.whole.caption(), arrows);
        QCOMPARE(w.whole.widget()->font().pixelSize(), 32);
        QCOMPARE(w.whole.width(), 1500);
    }

    void gothicFaceResolvesToAJapaneseFont()
    {
        const QFontInfo info(gothic(15.75, true));
        QVERIFY2(QFontMetricsF(gothic(15.75, true)).inFont(QChar(u'ス')), qPrintable(info.family()));
        QCOMPARE(info.pixelSize(), 21);
    }
};

FORMKIT_TEST_MAIN(LabelTest)
#include "test_label.moc"
