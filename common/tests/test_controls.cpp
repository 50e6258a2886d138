// SPDX-License-Identifier: MIT
// The toolkit semantics the games rely on, on small windows made for the test.
#include "formkit/label.h"
#include "formkit/singlewindow.h"
#include "formkit/timer.h"
#include "testing/gametest.h"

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

namespace {

class Sample : public Form {
public:
    explicit Sample(Runtime rt, bool keyPreview = false)
        : Form(rt, {.caption = "sample", .clientWidth = 4500, .clientHeight = 3000, .keyPreview = keyPreview})
    {
        setFocusOrder({&hidden, &Text1, &Command1});
    }
    CommandButton hidden{*this, {.caption = "hidden", .rect = {0, 0, 600, 300}, .visible = false}};
    TextBox Text1{*this, {.text = "", .rect = {0, 600, 2000, 400}, .maxLength = 2}};
    CommandButton Command1{*this, {.caption = "ok", .rect = {0, 1200, 600, 300}}};
    Label Label1{*this, {.caption = "ラベル", .rect = {600, 0, 900, 300}}};
    PictureBox Picture1{*this, {.rect = {2400, 0, 1500, 1500}, .back = rgb(192, 192, 192)}};
    Label inPicture{Picture1, {.caption = "蝿", .rect = {1200, 1200, 600, 600}, .font = FontSpec{27.75, true}}};
    Frame Frame1{*this, {.caption = "掛け金", .rect = {0, 1800, 1800, 1100}, .font = FontSpec{12, true}}};
    OptionButton Option1{Frame1, {.caption = "1", .rect = {120, 360, 375, 255}}};
    OptionButton Option2{Frame1, {.caption = "2", .rect = {600, 360, 375, 255}, .value = true}};
    Timer Timer1{*this, {.interval = 100}};

    int loads = 0;
    bool visibleDuringLoad = true;
    std::vector<int> keys;

protected:
    void Form_Load() override
    {
        ++loads;
        visibleDuringLoad = isVisible();
    }
    void Form_KeyDown(int keyCode, Qt::KeyboardModifiers) override { keys.push_back(keyCode); }
};

// Two rows of one size, one that shows long captions whole.
class Rows : public Form {
public:
    explicit Rows(Runtime rt) : Form(rt, {.caption = "rows", .clientWidth = 3000, .clientHeight = 1500}) {}
    Label plain{*this, {.caption = "", .rect = {0, 0, 1500, 450}, .font = FontSpec{24}, .border = true}};
    Label whole{*this,
                {.caption = "", .rect = {0, 600, 1500, 450}, .font = FontSpec{24}, .border = true, .showWhole = true}};
};

// Keyboard play: two buttons alike but for their place, a disabled and a hidden one,
// a frame of three option buttons (the second selected) and a text box.
class Keys : public Form {
public:
    explicit Keys(Runtime rt) : Form(rt, {.caption = "keys", .clientWidth = 4500, .clientHeight = 3000})
    {
        setFocusOrder({&A, &Off, &Option1, &Option2, &Option3, &Gone, &Text1, &B});
        Off.setEnabled(false);
        A.onClick = [this] { ++clicksA; };
        B.onClick = [this] { ++clicksB; };
    }
    // Away from the corner, where the pointer of a platform without one rests.
    CommandButton A{*this, {.caption = "ok", .rect = {300, 150, 900, 375}}};
    CommandButton B{*this, {.caption = "ok", .rect = {1500, 150, 900, 375}}};
    CommandButton Off{*this, {.caption = "off", .rect = {2700, 150, 900, 375}}};
    CommandButton Gone{*this, {.caption = "gone", .rect = {3600, 0, 900, 375}, .visible = false}};
    Frame Frame1{*this, {.caption = "掛け金", .rect = {0, 600, 1800, 1100}}};
    OptionButton Option1{Frame1, {.caption = "1", .rect = {120, 360, 375, 255}}};
    OptionButton Option2{Frame1, {.caption = "2", .rect = {600, 360, 375, 255}, .value = true}};
    OptionButton Option3{Frame1, {.caption = "3", .rect = {1080, 360, 375, 255}}};
    TextBox Text1{*this, {.text = "", .rect = {2400, 600, 1500, 400}}};
    int clicksA = 0;
    int clicksB = 0;

    std::vector<const Control*> controls() const { return {&A, &B, &Off, &Gone, &Option1, &Option2, &Option3, &Text1}; }
    QString focused() const
    {
        static const QStringList names{"A", "B", "Off", "Gone", "Option1", "Option2", "Option3", "Text1"};
        return controlNames({focusHolder()}, controls(), names).value(0);
    }
    const Control* focusHolder() const
    {
        for (const Control* c : controls())
            if (focusWidget() == c->widget())
                return c;
        return nullptr;
    }
    QString selected() const
    {
        return Option1.value() ? "Option1" : Option2.value() ? "Option2" : Option3.value() ? "Option3" : "none";
    }
};

QImage drawn(const Label& label) { return label.widget()->grab().toImage(); }

}  // namespace

class ControlsTest : public QObject {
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

    void switchKeyFollowsTheInputMethodQtIsTold_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("modules");
        QTest::addColumn<QString>("xModifiers");
        QTest::addColumn<QString>("key");
        // clang-format off
        QTest::newRow("fcitx") << "fcitx" << "" << "" << "Ctrl+Space";
        QTest::newRow("fcitx5") << "fcitx5" << "" << "@im=ibus" << "Ctrl+Space";
        QTest::newRow("ibus") << "ibus" << "" << "" << "Super+Space";
        QTest::newRow("module before modules") << "ibus" << "fcitx" << "" << "Super+Space";
        QTest::newRow("first known of modules") << "" << "wayland;ibus;fcitx" << "" << "Super+Space";
        QTest::newRow("X modifiers") << "" << "" << "@im=fcitx" << "Ctrl+Space";
        QTest::newRow("another module") << "compose" << "" << "@im=ibus" << "";
        QTest::newRow("none") << "" << "" << "" << "";
        // clang-format on
    }
    void switchKeyFollowsTheInputMethodQtIsTold()
    {
        QFETCH(QString, module);
        QFETCH(QString, modules);
        QFETCH(QString, xModifiers);
        QFETCH(QString, key);
        QCOMPARE(switchKeyFor(module, modules, xModifiers), key);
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

    void timerTicksOneIntervalAfterEnablingAndNoneOnceDisabled()
    {
        TestRuntime rt;
        Sample w(rt.runtime());
        int ticks = 0;
        w.Timer1.onTick = [&] { ++ticks; };
        rt.clock.advance(1000);
        QCOMPARE(ticks, 0);
        w.Timer1.setEnabled(true);
        rt.clock.advance(99);
        QCOMPARE(ticks, 0);
        w.Timer1.setEnabled(true);  // already enabled: no restart
        rt.clock.advance(1);
        QCOMPARE(ticks, 1);
        w.Timer1.setEnabled(false);
        rt.clock.advance(1000);
        QCOMPARE(ticks, 1);
    }

    void animationRestsWhileTheWindowIsOutOfSightAndGameTimersTickOn_data()
    {
        QTest::addColumn<bool>("drawPaced");
        QTest::addColumn<bool>("minimise");  // else hidden: no longer exposed
        QTest::addColumn<int>("ticksAway");
        // clang-format off
        QTest::newRow("animation, minimised") << true << true << 0;
        QTest::newRow("animation, not exposed") << true << false << 0;
        QTest::newRow("game timer, minimised") << false << true << 10;
        QTest::newRow("game timer, not exposed") << false << false << 10;
        // clang-format on
    }
    void animationRestsWhileTheWindowIsOutOfSightAndGameTimersTickOn()
    {
        QFETCH(bool, drawPaced);
        QFETCH(bool, minimise);
        QFETCH(int, ticksAway);
        if (minimise && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            QSKIP("a Wayland client is not told that it is minimised: Qt takes the state back at once");
        TestRuntime rt;
        Sample w(rt.runtime());
        Timer timer(w, {.interval = kDrawPaceMs, .enabled = true, .drawPaced = drawPaced});
        int ticks = 0;
        timer.onTick = [&] { ++ticks; };
        showWindow(w);
        QCoreApplication::processEvents();
        rt.clock.advance(10 * kDrawPaceMs);
        QCOMPARE(ticks, 10);
        minimise ? w.showMinimized() : w.hide();
        QCoreApplication::processEvents();
        rt.clock.advance(10 * kDrawPaceMs + 5);
        QCOMPARE(ticks, 10 + ticksAway);
        QVERIFY(timer.enabled());
        minimise ? w.showNormal() : w.show();
        awaitExposed(w);
        QCoreApplication::processEvents();
        // An animation goes on a whole interval after the window is back.
        rt.clock.advance(kDrawPaceMs - 1);
        QCOMPARE(ticks, 10 + ticksAway + (drawPaced ? 0 : 1));
        rt.clock.advance(1);
        QCOMPARE(ticks, 11 + ticksAway);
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

    void messageBoxIsWideEnoughForItsTitleWithTextAndButtonCentred_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("dido") << "dido" << "Next!";
        QTest::newRow("roded") << "roded" << "Game Over";
        QTest::newRow("long title") << "a title that is long" << "!";
        // clang-format on
    }
    void messageBoxIsWideEnoughForItsTitleWithTextAndButtonCentred()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        TestRuntime rt;
        Sample w(rt.runtime());
        w.setWindowTitle(title);
        w.show();
        const auto box = makeMessageBox(&w, text);
        box->show();
        QCOMPARE(box->windowTitle(), title);
        // The title in a bold face beside room for three buttons of at least 20 pixels.
        QFont bold = QApplication::font();
        bold.setBold(true);
        QVERIFY2(box->width() >= QFontMetrics(bold).horizontalAdvance(title) + 3 * 20,
                 qPrintable(QString::number(box->width())));
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label && label->text() == text);
        QFontMetrics metrics(label->font());
        const QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(), metrics.size(0, text),
                                                label->contentsRect());
        QVERIFY(std::abs(label->mapTo(box.get(), drawn.center()).x() - box->width() / 2) <= 3);
        const auto buttons = box->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), qsizetype(1));
        QVERIFY(std::abs(buttons[0]->mapTo(box.get(), buttons[0]->rect().center()).x() - box->width() / 2) <= 3);
        box->close();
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
};

FORMKIT_TEST_MAIN(ControlsTest)
#include "test_controls.moc"
