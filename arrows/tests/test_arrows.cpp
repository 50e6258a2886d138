// dido played through its window: keys as a player presses them, the title,
// the arrows and the hide delay driven by the manual clock.
#include "arrows/arrowwindow.h"
#include "testing/gametest.h"

#include <QLineEdit>

using namespace formkit;
using namespace formkit::testing;
using arrows::ArrowWindow;

Q_DECLARE_METATYPE(formkit::Rect)
Q_DECLARE_METATYPE(formkit::FontSpec)

namespace {
const QString kUp = QStringLiteral("\u2191");
const QString kDown = QStringLiteral("\u2193");
const QString kRight = QStringLiteral("\u2192");
const QString kLeft = QStringLiteral("\u2190");

Qt::Key keyFor(QChar arrow)
{
    if (arrow == kUp[0])
        return Qt::Key_Up;
    if (arrow == kDown[0])
        return Qt::Key_Down;
    if (arrow == kRight[0])
        return Qt::Key_Right;
    return Qt::Key_Left;
}

struct Game {
    TestRuntime rt;
    ArrowWindow w{rt.runtime()};
    Game() { w.show(); }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        pressKey(w, key, modifiers, autoRepeat);
    }
    // Empties the level box and types the text into it, key by key.
    void typeLevel(const QString& text)
    {
        press(Qt::Key_End);
        while (!w.Text1.text().isEmpty())
            press(Qt::Key_Backspace);
        QTest::keyClicks(w.focusWidget(), text);
        QCOMPARE(w.Text1.text(), text);
    }
    void startAt(const QString& level)
    {
        typeLevel(level);
        press(Qt::Key_S);
    }
    // Lets the arrows come and the hide delay pass until the answer is open.
    void waitForRecall()
    {
        for (int second = 0; second < 1000 && !w.inputOpen; ++second)
            rt.clock.advance(1000);
        QVERIFY(w.inputOpen);
    }
    void answer(const QString& arrows)
    {
        for (QChar arrow : arrows)
            press(keyFor(arrow));
    }
    QString sequence() const { return w.yajirusi.caption(); }
    int arrows() const { return int(sequence().size()); }
    bool anyTimerRunning() const { return w.Timer1.enabled() || w.Timer2.enabled() || w.Timer3.enabled(); }
};

// Every arrow of a row is drawn: changing the first, a middle or the last one changes the picture.
bool everyArrowIsDrawn(Label& row)
{
    const QString shown = row.caption();
    const QImage before = row.widget()->grab().toImage();
    bool drawn = true;
    for (qsizetype at : {qsizetype(0), shown.size() / 2, shown.size() - 1}) {
        QString changed = shown;
        changed[at] = changed[at] == kUp[0] ? kDown[0] : kUp[0];
        row.setCaption(changed);
        drawn = drawn && row.widget()->grab().toImage() != before;
    }
    row.setCaption(shown);
    return drawn;
}

// Nothing of the caption is cut off at the left or right edge: both edge columns show only the ground.
bool drawnInside(const Label& label)
{
    const QImage image = label.widget()->grab().toImage();
    const QRgb ground = label.backColor().rgb();
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(0, y) != ground || image.pixel(image.width() - 1, y) != ground)
            return false;
    return true;
}
}  // namespace

class ArrowsTest : public QObject {
    Q_OBJECT
private slots:
    void tabWalksTheFocusOrderInEachState_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("walk");
        // The level box is the only control that takes the focus; during play it is hidden.
        QTest::newRow("title screen") << false << "Text1";
        QTest::newRow("playing") << true << "-";
    }
    void tabWalksTheFocusOrderInEachState()
    {
        QFETCH(bool, playing);
        QFETCH(QString, walk);
        Game g;
        if (playing)
            g.startAt("0");
        const std::vector<const Control*> controls{&g.w.Text1};
        for (bool forward : {true, false})
            QCOMPARE(controlNames(focusWalk(g.w, controls, forward), controls, {"Text1"}).join(' '), walk);
    }

    void windowOpensOnTheTitleScreen()
    {
        Game g;
        QCOMPARE(g.w.windowTitle(), QString("dido"));
        QCOMPARE(g.w.title.caption(), QString("push \"S\"key!!"));
        QCOMPARE(g.w.title.caption().size(), qsizetype(13));
        QCOMPARE(g.w.Text1.text(), QString("1"));
        QCOMPARE(g.w.lv.caption(), QString("00"));
        QCOMPARE(g.sequence(), QString());  // emptied by the load step
        QCOMPARE(g.w.backColor(), rgb(255, 255, 255));
        QVERIFY(g.w.title.visible() && g.w.Label1.visible() && g.w.Text1.visible());
        QVERIFY(!g.w.lv.visible() && !g.w.lvlabel.visible() && !g.w.yajirusi.visible() && !g.w.nyuryoku.visible());
        QCOMPARE(g.w.focusWidget(), g.w.Text1.widget());
        QVERIFY(g.w.Timer3.enabled() && !g.w.Timer2.enabled() && !g.w.Timer1.enabled());
        QCOMPARE(g.w.Timer3.interval(), 1);
        QCOMPARE(g.w.Timer2.interval(), 1000);
        QCOMPARE(g.w.Timer1.interval(), 1000);
        QVERIFY(g.w.startAllowed && !g.w.inputOpen);
        QCOMPARE(int(g.w.hideTicks), 0);
        QCOMPARE(int(g.w.colourStep), 0);
        QCOMPARE(g.w.lv.foreColor(), rgb(0, 0, 255));
        QCOMPARE(g.w.nyuryoku.backColor(), rgb(192, 192, 192));
        QCOMPARE(g.w.yajirusi.backColor(), rgb(255, 255, 255));
        QCOMPARE(g.w.title.backColor(), rgb(255, 255, 255));
        QCOMPARE(g.w.Label1.backColor(), rgb(255, 255, 255));
        QVERIFY(g.w.Text1.lineEdit()->alignment() & Qt::AlignRight);
        const Qt::WindowFlags flags = g.w.windowFlags();
        QVERIFY((flags & Qt::WindowMinimizeButtonHint) && (flags & Qt::WindowMaximizeButtonHint));
    }

    void titleRunsThroughFiftyColoursEveryMillisecond()
    {
        Game g;
        // Before the first tick the title has the default text colour, as Label1 has.
        QCOMPARE(g.w.title.foreColor(), g.w.Label1.foreColor());
        g.rt.clock.advance(1);
        QCOMPARE(int(g.w.colourStep), 5);
        QCOMPARE(g.w.title.foreColor(), rgb(5, 5, 250));
        g.rt.clock.advance(48);
        QCOMPARE(g.w.title.foreColor(), rgb(245, 245, 10));
        g.rt.clock.advance(1);
        QCOMPARE(int(g.w.colourStep), 250);
        QCOMPARE(g.w.title.foreColor(), rgb(250, 250, 5));
        g.rt.clock.advance(1);
        QCOMPARE(int(g.w.colourStep), 5);
        QCOMPARE(g.w.title.foreColor(), rgb(5, 5, 250));
        // Round after round, every tick.
        g.rt.clock.advance(50 * 20 + 25);
        QCOMPARE(g.w.title.foreColor(), rgb(130, 130, 125));
    }

    void titleIsDrawnInItsLatestColour()
    {
        Game g;
        g.rt.clock.advance(1000);
        QCOMPARE(g.w.title.foreColor(), rgb(250, 250, 5));
        // What the screen shows catches up within a refresh; the colour read never lags.
        g.rt.clock.advance(1);
        g.w.Timer3.setEnabled(false);
        g.rt.clock.advance(100);
        QCOMPARE(g.w.title.widget()->palette().color(QPalette::WindowText), rgb(5, 5, 250));
    }

    void startReadsTheLevelLeniently_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("level");
        QTest::newRow("empty") << "" << "0";
        QTest::newRow("05") << "05" << "5";
        QTest::newRow("+7") << "+7" << "7";
        QTest::newRow("1a") << "1a" << "1";
        QTest::newRow("ab") << "ab" << "0";
        QTest::newRow(".5") << ".5" << "0.5";
        QTest::newRow("9.") << "9." << "9";
        QTest::newRow("-3") << "-3" << "-3";
    }
    void startReadsTheLevelLeniently()
    {
        QFETCH(QString, box);
        QFETCH(QString, level);
        Game g;
        g.startAt(box);
        QCOMPARE(g.w.lv.caption(), level);
    }

    void sStartsWithOrWithoutShift_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("s") << int(Qt::NoModifier);
        QTest::newRow("S") << int(Qt::ShiftModifier);
    }
    void sStartsWithOrWithoutShift()
    {
        QFETCH(int, modifiers);
        Game g;
        g.rt.clock.advance(7);
        g.press(Qt::Key_S, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(g.w.lv.caption(), QString("1"));
        QVERIFY(g.w.lv.visible() && g.w.lvlabel.visible() && g.w.yajirusi.visible() && g.w.nyuryoku.visible());
        QVERIFY(!g.w.title.visible() && !g.w.Label1.visible() && !g.w.Text1.visible());
        QVERIFY(!g.w.Timer3.enabled() && g.w.Timer1.enabled() && !g.w.Timer2.enabled());
        for (const QColor& back : {g.w.backColor(), g.w.lv.backColor(), g.w.lvlabel.backColor()})
            QCOMPARE(back, rgb(100, 100, 100));
        QCOMPARE(g.w.nyuryoku.backColor(), rgb(192, 192, 192));
        QCOMPARE(g.w.nyuryoku.caption(), QString());
        QCOMPARE(g.sequence(), QString());
        QVERIFY(!g.w.inputOpen);
        // The hidden box lets go of the focus: during play the window gets the keys.
        QVERIFY(g.w.focusWidget() == nullptr);
        // The title stops where it was.
        g.rt.clock.advance(500);
        QCOMPARE(int(g.w.colourStep), 35);
    }

    void levelBoxKeepsTwoCharactersAndOtherKeysChangeNothing()
    {
        Game g;
        for (Qt::Key key : {Qt::Key_2, Qt::Key_3, Qt::Key_4})
            g.press(key);
        QCOMPARE(g.w.Text1.text(), QString("12"));
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Space, Qt::Key_A})
            g.press(key);
        g.rt.clock.advance(3000);
        QVERIFY(g.w.title.visible() && g.w.Timer3.enabled() && !g.w.Timer1.enabled());
        QVERIFY(!g.w.inputOpen && g.w.nyuryoku.caption().isEmpty() && g.sequence().isEmpty());
        QVERIFY(g.rt.services.messages.isEmpty());
        QCOMPARE(g.w.Text1.text(), QString("12"));
        g.press(Qt::Key_S);
        QCOMPARE(g.w.lv.caption(), QString("12"));
    }

    void turnLengthFollowsTheLevel_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("arrows");
        QTest::newRow("1") << "1" << 5;
        QTest::newRow("0") << "0" << 4;
        QTest::newRow("-3") << "-3" << 1;
        QTest::newRow("0.5") << ".5" << 5;
        QTest::newRow("-5") << "-5" << 1;
        QTest::newRow("99") << "99" << 103;
    }
    void turnLengthFollowsTheLevel()
    {
        QFETCH(QString, level);
        QFETCH(int, arrows);
        Game g;
        g.startAt(level);
        // One arrow a second, the first a second after the start.
        for (int shown = 1; shown <= arrows; ++shown) {
            g.rt.clock.advance(999);
            QCOMPARE(g.arrows(), shown - 1);
            g.rt.clock.advance(1);
            QCOMPARE(g.arrows(), shown);
        }
        QVERIFY(!g.w.Timer1.enabled() && g.w.Timer2.enabled());
        // Blanked three seconds after the last arrow: the ground takes the arrows' colour.
        g.rt.clock.advance(2999);
        QCOMPARE(g.w.yajirusi.backColor(), rgb(255, 255, 255));
        QVERIFY(!g.w.inputOpen);
        g.rt.clock.advance(1);
        QCOMPARE(g.w.yajirusi.backColor(), g.w.yajirusi.foreColor());
        QCOMPARE(g.w.nyuryoku.backColor(), rgb(255, 255, 255));
        QVERIFY(g.w.inputOpen);
        QCOMPARE(g.rt.clock.running(), 0);
        g.rt.clock.advance(60000);
        QCOMPARE(g.arrows(), arrows);
    }

    void arrowsComeFromOneClockSeededDrawATick()
    {
        Game g;
        g.rt.services.queueDraws({0.0f, 0.2499f, 0.25f, 0.5f, 0.75f, 0.99999994f});
        g.startAt("2");
        g.rt.clock.advance(6000);
        QCOMPARE(g.sequence(), kUp + kUp + kDown + kRight + kLeft + kLeft);
        QCOMPARE(int(g.w.lastArrow), 4);
        QCOMPARE(g.rt.services.reseeds, 6);
        QVERIFY(g.rt.services.queued.empty());
    }

    void keysBeforeTheRecallDoNothing()
    {
        Game g;
        g.startAt("0");
        g.rt.clock.advance(2000);
        g.answer(kUp + kLeft);
        g.press(Qt::Key_Space);
        g.rt.clock.advance(2000);  // the fourth arrow: the hide delay begins
        QVERIFY(g.w.Timer2.enabled());
        g.answer(kDown + kRight);
        g.press(Qt::Key_Space);
        QCOMPARE(g.w.nyuryoku.caption(), QString());
        QVERIFY(g.rt.services.messages.isEmpty());
        g.rt.clock.advance(3000);
        QVERIFY(g.w.inputOpen);
        QCOMPARE(g.arrows(), 4);
        QCOMPARE(g.w.nyuryoku.caption(), QString());
    }

    void spaceBarJudgesTheAnswer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("nextTurn");
        QTest::newRow("correct") << "correct" << "Next!" << "2" << 6;
        QTest::newRow("wrong") << "wrong" << "Miss!" << "1" << 5;
        QTest::newRow("empty") << "empty" << "Miss!" << "1" << 5;
        QTest::newRow("prefix") << "prefix" << "Miss!" << "1" << 5;
        QTest::newRow("overlong") << "overlong" << "Miss!" << "1" << 5;
    }
    void spaceBarJudgesTheAnswer()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, level);
        QFETCH(int, nextTurn);
        Game g;
        g.startAt("1");
        g.waitForRecall();
        const QString shown = g.sequence();
        QCOMPARE(shown.size(), 5);
        QString typed = shown;
        if (kind == "wrong")
            typed[2] = typed[2] == kUp[0] ? kDown[0] : kUp[0];
        else if (kind == "empty")
            typed.clear();
        else if (kind == "prefix")
            typed.chop(1);
        else if (kind == "overlong")
            typed += kLeft;
        g.answer(typed);
        QCOMPARE(g.w.nyuryoku.caption(), typed);
        g.press(Qt::Key_Space);
        QCOMPARE(g.rt.services.messages, QStringList{message});
        QCOMPARE(g.w.lv.caption(), level);
        QCOMPARE(g.w.nyuryoku.caption(), QString());
        QCOMPARE(g.sequence(), QString());
        QCOMPARE(g.w.nyuryoku.backColor(), rgb(0, 0, 0));
        QCOMPARE(g.w.yajirusi.backColor(), rgb(255, 255, 255));
        QVERIFY(g.w.Timer1.enabled() && !g.w.inputOpen);
        QCOMPARE(int(g.w.hideTicks), 0);
        // A second space bar before the next recall judges nothing.
        g.press(Qt::Key_Space);
        QCOMPARE(g.rt.services.messages.size(), 1);
        g.waitForRecall();
        QCOMPARE(g.arrows(), nextTurn);
    }

    void nothingRunsWhileTheMessageIsUp()
    {
        Game g;
        g.startAt("-2");
        g.waitForRecall();
        const QString shown = g.sequence();
        g.answer(shown);
        int running = -1;
        bool timerEnabled = true;
        QString rowsAfterWaiting;
        g.rt.services.whileMessageShown = [&](const QString&) {
            running = g.rt.clock.running();
            timerEnabled = g.anyTimerRunning();
            g.rt.clock.advance(5000);
            rowsAfterWaiting = g.sequence() + "|" + g.w.nyuryoku.caption();
        };
        g.press(Qt::Key_Space);
        QCOMPARE(g.rt.services.messages, QStringList{"Next!"});
        QCOMPARE(running, 0);
        QVERIFY(!timerEnabled);
        QCOMPARE(rowsAfterWaiting, shown + "|" + shown);
        // The next turn's first arrow one second after the box is dismissed.
        g.rt.clock.advance(999);
        QCOMPARE(g.sequence(), QString());
        g.rt.clock.advance(1);
        QCOMPARE(g.arrows(), 1);
    }

    void heldArrowKeyAddsOnePerKeyDownWhateverTheModifiers()
    {
        Game g;
        g.startAt("-3");
        g.waitForRecall();
        QVERIFY(g.w.focusWidget() == nullptr);
        g.press(Qt::Key_Up);
        QCOMPARE(g.w.nyuryoku.caption(), kUp);  // reaches the game once, not twice
        for (int repeat = 0; repeat < 3; ++repeat)
            g.press(Qt::Key_Up, Qt::NoModifier, true);
        g.press(Qt::Key_Left, Qt::ShiftModifier);
        g.press(Qt::Key_Right, Qt::ControlModifier);
        g.press(Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier, true);
        // No key takes an arrow back.
        for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Escape, Qt::Key_Tab})
            g.press(key);
        QCOMPARE(g.w.nyuryoku.caption(), kUp + kUp + kUp + kUp + kLeft + kRight + kDown);
        QVERIFY(g.rt.services.messages.isEmpty());
    }

    void secondSChangesNothing()
    {
        Game g;
        g.startAt("1");
        g.waitForRecall();
        g.answer(g.sequence());
        g.press(Qt::Key_Space);
        QCOMPARE(g.w.lv.caption(), QString("2"));
        const auto state = [&g] {
            return QStringList{g.w.lv.caption(), g.sequence(), g.w.nyuryoku.caption(),
                               QString::number(g.w.Timer1.enabled()), QString::number(g.w.Timer2.enabled()),
                               QString::number(g.w.Timer3.enabled()), QString::number(g.w.inputOpen),
                               QString::number(g.w.hideTicks), QString::number(g.w.title.visible()),
                               QString::number(g.w.Text1.visible())};
        };
        // While arrows come, in the hide delay, and with the answer open.
        for (int seconds : {2, 4, 3}) {
            g.rt.clock.advance(seconds * 1000);
            const QStringList before = state();
            g.press(Qt::Key_S);
            g.press(Qt::Key_S, Qt::ShiftModifier);
            QCOMPARE(state(), before);
        }
        QVERIFY(g.w.inputOpen);
        QCOMPARE(g.arrows(), 6);
        g.answer(g.sequence());
        g.press(Qt::Key_Space);
        QCOMPARE(g.w.lv.caption(), QString("3"));
    }

    void longSequencesShowEveryArrow()
    {
        Game g;
        g.startAt("99");
        g.rt.clock.advance(103 * 1000);
        QCOMPARE(g.arrows(), 103);
        QVERIFY(everyArrowIsDrawn(g.w.yajirusi));
        g.rt.clock.advance(3000);
        g.answer(g.sequence());
        QCOMPARE(g.w.nyuryoku.caption().size(), qsizetype(103));
        QVERIFY(everyArrowIsDrawn(g.w.nyuryoku));
        // The level that follows is shown whole too.
        g.press(Qt::Key_Space);
        QCOMPARE(g.w.lv.caption(), QString("100"));
        QVERIFY(drawnInside(g.w.lv));
    }

    void arrowLayoutFollowsItsTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Rect>("table");
        QTest::addColumn<FontSpec>("font");
        QTest::addColumn<bool>("autoSize");
        QTest::newRow("Text1") << "Text1" << Rect{9240, 4830, 495, 330} << FontSpec{11.25, true} << false;
        QTest::newRow("lvlabel") << "lvlabel" << Rect{7440, 360, 975, 735} << FontSpec{36} << false;
        QTest::newRow("Label1") << "Label1" << Rect{8880, 4920, 360, 240} << FontSpec{12, true} << true;
        QTest::newRow("title") << "title" << Rect{5520, 3360, 4155, 720} << FontSpec{36} << true;
        QTest::newRow("lv") << "lv" << Rect{8280, 360, 975, 735} << FontSpec{36, true, true} << false;
        QTest::newRow("nyuryoku") << "nyuryoku" << Rect{120, 4200, 9855, 615} << FontSpec{26.25, true} << false;
        QTest::newRow("yajirusi") << "yajirusi" << Rect{120, 2040, 9735, 615} << FontSpec{24} << false;
    }
    void arrowLayoutFollowsItsTable()
    {
        QFETCH(QString, name);
        QFETCH(Rect, table);
        QFETCH(FontSpec, font);
        QFETCH(bool, autoSize);
        Game g;
        QCOMPARE(g.w.centralWidget()->size(), QSize(670, 361));
        const std::map<QString, const Control*> controls{
            {"Text1", &g.w.Text1},   {"lvlabel", &g.w.lvlabel},   {"Label1", &g.w.Label1},     {"title", &g.w.title},
            {"lv", &g.w.lv},         {"nyuryoku", &g.w.nyuryoku}, {"yajirusi", &g.w.yajirusi}};
        const Control* c = controls.at(name);
        const QString mismatch = layoutMismatch(*c, table, autoSize);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        const QFont expected = gothic(font);
        QCOMPARE(c->widget()->font().pixelSize(), expected.pixelSize());
        QCOMPARE(c->widget()->font().bold(), font.bold);
        QCOMPARE(c->widget()->font().italic(), font.italic);
    }
};

FORMKIT_TEST_MAIN(ArrowsTest)
#include "test_arrows.moc"
