// SPDX-License-Identifier: MIT
// The controls: the text box and its tip, clicks on hidden, disabled and clipped controls, option buttons in a frame.
#include "samplewindows.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

using namespace formkit;
using namespace formkit::testing;

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void changeHandlerRunsNestedAndNotForTheSameText()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        QStringList seen;
        int depth = 0, deepest = 0;
        w.Text1.onChange = [&] {
            ++depth;
            deepest = std::max(deepest, depth);
            seen << w.Text1.text();
            if (w.Text1.text() == "ab")
                w.Text1.setText("");  // runs the handler again, inside this one
            --depth;
        };
        w.Text1.setText("x");
        w.Text1.setText("x");  // same text: no change
        w.Text1.setText("ab");
        w.Text1.setText("");  // already empty: no change
        QCOMPARE(seen, QStringList({"x", "ab", ""}));
        QCOMPARE(deepest, 2);
    }

    void compositionIsNoChangeAndCommitIsOne()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        w.show();
        int changes = 0;
        w.Text1.onChange = [&] { ++changes; };
        composeText(w.Text1.widget(), "すたーと");
        QCOMPARE(changes, 0);
        QCOMPARE(w.Text1.text(), QString());
        commitText(w.Text1.widget(), "スタ");
        QCOMPARE(changes, 1);
        QCOMPARE(w.Text1.text(), QString("スタ"));
    }

    // Unlike QToolTip, which any key takes away, the tip at a box stays while the
    // player types, sits just below the box, and goes when the window moves.
    void tipAtABoxStaysWhileTypingAndGoesWhenTheWindowMoves()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.Text1.tip(), QString());
        w.Text1.showTip("ヒント");
        QCOMPARE(w.Text1.tip(), QString("ヒント"));
        QWidget* tip = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            tip = top->windowType() == Qt::ToolTip && top->isVisible() ? top : tip;
        QVERIFY(tip);
        QWidget* box = w.Text1.widget();
        const QPoint corner = box->mapToGlobal(QPoint(0, box->height()));
        QCOMPARE(tip->x(), corner.x());
        QVERIFY(tip->y() >= corner.y() && tip->y() <= corner.y() + 4);
        // A key pressed in the box, as a player types the next letter.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QCoreApplication::sendEvent(box, &press);
        QCOMPARE(w.Text1.text(), QString("a"));
        QCOMPARE(w.Text1.tip(), QString("ヒント"));
        w.Text1.showTip("次");
        QCOMPARE(w.Text1.tip(), QString("次"));
        w.move(w.pos() + QPoint(40, 30));
        QTRY_COMPARE(w.Text1.tip(), QString());
        w.Text1.showTip("ヒント");
        w.Text1.hideTip();
        QCOMPARE(w.Text1.tip(), QString());
    }

    // An input method that dies mid-composition never ends the composition it drew.
    // A key that types reaching the box itself shows it is gone: from then on the box
    // draws just what it holds. A key that types nothing leaves the composition alone.
    void aCompositionLeftByAGoneInputMethodIsNoLongerDrawn_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("holds");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("a letter") << int(Qt::Key_A) << "a" << true;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "" << true;
        QTest::newRow("shift alone") << int(Qt::Key_Shift) << "" << false;
    }

    void aCompositionLeftByAGoneInputMethodIsNoLongerDrawn()
    {
        QFETCH(int, key);
        QFETCH(QString, holds);
        QFETCH(bool, dropped);
        // A steady caret, so that two drawings of the same text are the same pixels.
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        TestRuntime rt;
        Sample w(rt.runtime());
        w.show();
        QLineEdit* box = w.Text1.lineEdit();
        int changes = 0;
        w.Text1.onChange = [&] { ++changes; };
        composeText(box, "すたーと");
        QTest::keyClick(box, Qt::Key(key));
        const QImage shown = box->grab().toImage();
        QCOMPARE(w.Text1.text(), holds);
        QCOMPARE(changes, holds.isEmpty() ? 0 : 1);
        // The same text typed with no composition open: a live input method ends
        // one with an empty event (writing the text alone would leave it drawn).
        commitText(box, QString());
        w.Text1.setText("");
        if (!holds.isEmpty())
            QTest::keyClick(box, Qt::Key(key));
        const QImage plain = box->grab().toImage();
        QApplication::setCursorFlashTime(flashTime);
        QCOMPARE(shown == plain, dropped);
    }

    void hiddenAndDisabledControlsTakeNoClick()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        w.show();
        int clicks = 0;
        w.Label1.onClick = [&] { ++clicks; };
        click(w.Label1);
        QCOMPARE(clicks, 1);
        w.Label1.setEnabled(false);
        click(w.Label1);
        w.Label1.setEnabled(true);
        w.Label1.setVisible(false);
        click(w.Label1);
        QCOMPARE(clicks, 1);
    }

    void pictureClipsItsLabelsAndOnlyTheShownPartTakesClicks()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        w.show();
        int clicks = 0;
        w.inPicture.onClick = [&] { ++clicks; };
        QWidget* label = w.inPicture.widget();
        // The label starts 80 px into a 100 px picture (96 px inside its border).
        const QPoint insidePicture(2, 2);
        const QPoint pastTheEdge(label->width() - 2, label->height() - 2);
        clickAt(label, insidePicture);
        clickAt(label, pastTheEdge);
        QCOMPARE(clicks, 1);
        // Children are placed from the inner corner of the border.
        QCOMPARE(label->mapTo(w.Picture1.widget(), QPoint(0, 0)), QPoint(80 + 2, 80 + 2));
    }

    void optionButtonsExcludeOneAnotherAndAHiddenOneKeepsItsSelection()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        w.show();
        QVERIFY(w.Option2.value() && !w.Option1.value());
        click(w.Option1);
        QVERIFY(w.Option1.value() && !w.Option2.value());
        w.Option1.setVisible(false);
        QVERIFY(w.Option1.value());
        w.Option1.setVisible(true);
        QVERIFY(w.Option1.value() && !w.Option2.value());
    }
};

FORMKIT_TEST_MAIN(ControlsTest)
#include "test_controls.moc"
