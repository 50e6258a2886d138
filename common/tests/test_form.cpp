// SPDX-License-Identifier: MIT
// A window: its load step, the focus order and its keys, key preview, key codes, a second window that exists once.
#include "formkit/quietend.h"
#include "samplewindows.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVersionNumber>
#include <QWindow>

using namespace formkit;
using namespace formkit::testing;

class FormTest : public QObject {
    Q_OBJECT
private slots:
    void loadStepRunsOnceBeforeTheWindowShows()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        QCOMPARE(w.loads, 0);
        w.show();
        w.hide();
        w.show();
        QCOMPARE(w.loads, 1);
        QVERIFY(!w.visibleDuringLoad);
    }

    void firstVisibleControlInFocusOrderGetsTheFocus()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        w.show();
        QCOMPARE(w.focusWidget(), w.Text1.widget());
        // Hiding the focused control hands the focus on in focus order.
        w.Text1.setVisible(false);
        QCOMPARE(w.focusWidget(), w.Command1.widget());
        w.Command1.setVisible(false);
        QVERIFY(w.focusWidget() == nullptr || w.focusWidget() == &w);
    }

    void focusHiddenByAHandlerGoesWhereTheHandlerLeftThePlay()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        // The button hides itself and shows the one that follows it in the focus order.
        w.Command1.onClick = [&w] {
            w.Command1.setVisible(false);
            w.hidden.setVisible(true);
        };
        w.show();
        w.Command1.widget()->setFocus();
        pressKey(w, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.hidden.widget());
        // A handler that hides the focused button and shows it again leaves the focus there.
        w.hidden.onClick = [&w] {
            w.hidden.setVisible(false);
            w.hidden.setVisible(true);
        };
        pressKey(w, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.hidden.widget());
    }

    void statusKeySaysTheStateWhereverTheFocusIsAndTypesNothing()
    {
        TestRuntime rt;
        Sample w(rt.runtime(), true);
        w.show();
        QCOMPARE(w.focusWidget(), w.Text1.widget());
        commitText(w.Text1.widget(), QStringLiteral("12"));
        pressKey(w, Qt::Key(kStatusKey));
        QCOMPARE(w.Text1.text(), QString("12"));
        QCOMPARE(rt.services.announcements, (std::vector<Announcement>{{"ようす 12", Urgency::Urgent}}));
        // With a modifier it is no status key; held down, it is said once.
        pressKey(w, Qt::Key(kStatusKey), Qt::ShiftModifier);
        pressKey(w, Qt::Key(kStatusKey), Qt::NoModifier, true);
        QCOMPARE(rt.services.announcements.size(), std::size_t(1));
        // On a button, and with no control focused at all.
        w.Command1.widget()->setFocus();
        pressKey(w, Qt::Key(kStatusKey));
        w.Command1.setVisible(false);
        w.Text1.setVisible(false);
        QVERIFY(w.focusWidget() == nullptr || w.focusWidget() == &w);
        pressKey(w, Qt::Key(kStatusKey));
        QCOMPARE(rt.services.takeAnnouncements(), (QStringList{"ようす 12", "ようす 12", "ようす 12"}));
    }

    void returnPressesOnlyTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("onText");  // the text box has the focus, not A
        QTest::addColumn<int>("clicksA");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << false << 1;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << false << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << false << false << 1;
        QTest::newRow("Return held down") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << false << 0;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << false << 0;
        QTest::newRow("Return in the text box") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << true << 0;
    }

    void returnPressesOnlyTheFocusedButton()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, onText);
        QFETCH(int, clicksA);
        TestRuntime rt;
        Keys w(rt.runtime());
        w.show();
        QCOMPARE(w.focused(), QString("A"));
        if (onText)
            w.Text1.widget()->setFocus();
        pressKey(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers), autoRepeat);
        QCOMPARE(w.clicksA, clicksA);
        QCOMPARE(w.clicksB, 0);  // no default button
    }

    void focusedButtonShowsItsFocusFromTheStart()
    {
        TestRuntime rt;
        Keys w(rt.runtime());
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        letWindowDraw(&w);
        QCOMPARE(w.focusWidget(), w.A.widget());
        // The headless Wayland compositor has no seat: its windows never hold the keyboard.
        if (!w.A.widget()->hasFocus())
            QSKIP("the window system gives the window no keyboard focus");
        // A and B differ only by the focus: A's indicator is drawn before any key.
        const QImage focused = w.A.widget()->grab().toImage();
        const QImage plain = w.B.widget()->grab().toImage();
        QVERIFY(focused != plain);
        // The indicator goes with the focus.
        w.B.widget()->setFocus(Qt::MouseFocusReason);
        letWindowDraw(&w);
        QCOMPARE(w.A.widget()->grab().toImage(), plain);
        QCOMPARE(w.B.widget()->grab().toImage(), focused);
    }

    void focusedPictureAreaShowsAFocusRing()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.Picture1.widget()->setFocus(Qt::TabFocusReason);
        letWindowDraw(&w);
        if (!w.Picture1.widget()->hasFocus())
            QSKIP("the window system gives the window no keyboard focus");
        const QImage focused = w.Picture1.widget()->grab().toImage();
        w.Command1.widget()->setFocus(Qt::TabFocusReason);
        letWindowDraw(&w);
        const QImage plain = w.Picture1.widget()->grab().toImage();
        QVERIFY(focused != plain);
        // A ring inside the border: the border and the grey in the middle stay as they were.
        QCOMPARE(focused.pixelColor(0, 0), plain.pixelColor(0, 0));
        const QPoint middle = focused.rect().center();
        QCOMPARE(focused.pixelColor(middle), rgb(192, 192, 192));
        QCOMPARE(plain.pixelColor(middle), rgb(192, 192, 192));
    }

    void tabAndArrowsWalkTheFocusOrder_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focus");  // after each key
        QTest::addColumn<QString>("selected");
        // Disabled Off and hidden Gone are passed over; the frame is one stop, entered at its selection.
        // clang-format off
        QTest::newRow("Tab round") << "Tab Tab Tab Tab" << "Option2 Text1 B A" << "Option2";
        QTest::newRow("Shift+Tab round") << "Backtab Backtab Backtab Backtab" << "B Text1 Option2 A" << "Option2";
        QTest::newRow("arrows select in focus order and wrap")
            << "Tab Right Right Down Left Up" << "Option2 Option3 Option1 Option2 Option1 Option3" << "Option3";
        QTest::newRow("tab back into the frame lands on the new selection")
            << "Tab Left Tab Backtab" << "Option2 Option1 Text1 Option1" << "Option1";
        QTest::newRow("arrows elsewhere move nothing") << "Right Down" << "A A" << "Option2";
        QTest::newRow("a hidden option is passed over") << "hide1 Tab Right" << "A Option2 Option3" << "Option3";
        QTest::newRow("a hidden selection: the frame is entered at its first shown button")
            << "hide2 Tab Right Tab" << "A Option1 Option3 Text1" << "Option3";
        // clang-format on
    }

    void tabAndArrowsWalkTheFocusOrder()
    {
        QFETCH(QString, keys);
        QFETCH(QString, focus);
        QFETCH(QString, selected);
        TestRuntime rt;
        Keys w(rt.runtime());
        w.show();
        // An active window gets focus events, as on the desktop: Qt then keeps only the
        // selected option of a frame in the Tab chain, and the arrows must still walk it.
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w);
        const QMap<QString, Qt::Key> named{{"Tab", Qt::Key_Tab},     {"Backtab", Qt::Key_Backtab},
                                           {"Right", Qt::Key_Right}, {"Left", Qt::Key_Left},
                                           {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down}};
        QStringList seen;
        for (const QString& key : keys.split(' ')) {
            if (key == "hide1")
                w.Option1.setVisible(false);
            else if (key == "hide2")
                w.Option2.setVisible(false);
            else
                pressKey(w, named.value(key), key == "Backtab" ? Qt::ShiftModifier : Qt::NoModifier);
            seen << w.focused();
        }
        QCOMPARE(seen.join(' '), focus);
        QCOMPARE(w.selected(), selected);
    }

    void keyPreviewSeesTheKeyFirstAndPassesItOn()
    {
        TestRuntime rt;
        Sample w(rt.runtime(), true);
        w.show();
        pressKey(w, Qt::Key_5);
        pressKey(w, Qt::Key_S, Qt::ShiftModifier);
        QCOMPARE(w.keys, std::vector<int>({53, 83}));
        QCOMPARE(w.Text1.text(), QString("5S"));
        pressKey(w, Qt::Key_7);  // the box holds at most two characters
        QCOMPARE(w.Text1.text(), QString("5S"));
        // With no control focused the window itself gets the keys, once each.
        w.Text1.setVisible(false);
        w.Command1.setVisible(false);
        w.keys.clear();
        pressKey(w, Qt::Key_Left);
        pressKey(w, Qt::Key_Space);
        pressKey(w, Qt::Key_Up, Qt::NoModifier, true);
        QCOMPARE(w.keys, std::vector<int>({37, 32, 38}));
    }

    void virtualKeyCodesAreTheSystemOnes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("code");
        QTest::newRow("S") << int(Qt::Key_S) << 83;
        QTest::newRow("space") << int(Qt::Key_Space) << 32;
        QTest::newRow("left") << int(Qt::Key_Left) << 37;
        QTest::newRow("up") << int(Qt::Key_Up) << 38;
        QTest::newRow("right") << int(Qt::Key_Right) << 39;
        QTest::newRow("down") << int(Qt::Key_Down) << 40;
        QTest::newRow("digit") << int(Qt::Key_0) << 48;
        QTest::newRow("unknown") << int(Qt::Key_Launch0) << 0;
    }

    void virtualKeyCodesAreTheSystemOnes()
    {
        QFETCH(int, key);
        QFETCH(int, code);
        QCOMPARE(virtualKeyCode(key), code);
    }

    void secondWindowExistsOnceAndIsBuiltAnewAfterClosing()
    {
        TestRuntime rt;
        Sample owner(rt.runtime());
        int built = 0;
        SingleWindow<Sample> second([&] {
            ++built;
            return new Sample(rt.runtime());
        });
        Sample* first = second.show();
        QCOMPARE(second.show(), first);
        QCOMPARE(built, 1);
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(second.window() == nullptr);
        second.show();
        QCOMPARE(built, 2);
        second.window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // On Qt 6.4's Wayland platform a frame hold keeps a read of the connection and
    // gives it back: a shown window's next frame is answered after the hold (a read
    // kept for good would stop every event of the program).
    void frameHoldGivesItsReadBack()
    {
        const bool needed = QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
                            QVersionNumber::fromString(QLatin1String(qVersion())) < QVersionNumber(6, 8);
        if (!needed)
            QSKIP("the hold keeps a read only on a Wayland platform that lets go of frame callbacks unlocked");
        TestRuntime rt;
        Sample w(rt.runtime());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        {
            const FrameHold hold;
            QVERIFY(hold.holding());
        }
        bool updated = false;
        UpdateWatch watch(updated);
        w.windowHandle()->installEventFilter(&watch);
        w.windowHandle()->requestUpdate();
        QTRY_VERIFY(updated);
        w.windowHandle()->removeEventFilter(&watch);
        w.hide();
        QVERIFY(!w.isVisible());
    }

private:
    // Notes that the window had its update.
    class UpdateWatch : public QObject {
    public:
        explicit UpdateWatch(bool& updated) : updated_(updated) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::UpdateRequest)
                updated_ = true;
            return QObject::eventFilter(watched, event);
        }

    private:
        bool& updated_;
    };
};

FORMKIT_TEST_MAIN(FormTest)
#include "test_form.moc"
