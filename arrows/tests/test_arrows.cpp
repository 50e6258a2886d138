// SPDX-License-Identifier: MIT
// dido played through its window: keys as a player presses them, the title,
// the arrows and the hide delay driven by the manual clock.
#include "arrowwindow.h"
#include "testing/gametest.h"
#include "windowtables.h"

#include <QLineEdit>

using namespace formkit;
using namespace formkit::testing;
using arrows::ArrowWindow;
using arrows::Phase;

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

struct Game : GameFixture<ArrowWindow> {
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
        for (int second = 0; second < 1000 && w.phase() != Phase::Answering; ++second)
            rt.clock.advance(1000);
        QCOMPARE(w.phase(), Phase::Answering);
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

#define CONTROL(member) FORMKIT_CONTROL(ArrowWindow, member)

// The controls that can take the focus.
const ControlIn<ArrowWindow> kFocusable[] = {CONTROL(Text1)};

// Every control by its table name; the table itself, with its fonts, is the one
// the desktop checks hold (tests/desktop/tables.py).
const ControlIn<ArrowWindow> kControls[] = {CONTROL(Text1), CONTROL(lvlabel),  CONTROL(Label1),  CONTROL(title),
                                            CONTROL(lv),    CONTROL(nyuryoku), CONTROL(yajirusi)};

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
// A rectangle of logical pixels in a picture of the given scale.
QRect onImage(const QRectF& logical, qreal scale)
{
    return QRectF(logical.topLeft() * scale, logical.size() * scale).toAlignedRect();
}

// Columns of a part of a picture that hold ink: pixels other than the ground.
std::vector<bool> inkColumns(const QImage& image, const QRect& part, QRgb ground)
{
    std::vector<bool> ink(std::size_t(image.width()), false);
    for (int x = part.left(); x <= part.right(); ++x)
        for (int y = part.top(); y <= part.bottom(); ++y)
            if (image.pixel(x, y) != ground)
                ink[std::size_t(x)] = true;
    return ink;
}

// How many separate strokes a line of a row shows: runs of ink columns with clear columns between.
int strokes(const std::vector<bool>& ink)
{
    int runs = 0;
    for (std::size_t x = 0; x < ink.size(); ++x)
        runs += ink[x] && (x == 0 || !ink[x - 1]);
    return runs;
}

// The rows an up arrow's ink takes in its cell.
int inkHeight(const QImage& image, const QRect& cell, QRgb ground)
{
    int top = -1, bottom = -1;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (image.pixel(x, y) != ground) {
                top = top < 0 ? y : top;
                bottom = y;
            }
    return top < 0 ? 0 : bottom - top + 1;
}
}  // namespace

class ArrowsTest : public QObject {
    Q_OBJECT
private slots:
    // The status key says the level, and how many arrows have shown or been typed.
    void statusKeySaysTheLevelAndTheArrowsTyped()
    {
        Game g;
        const auto status = [&g] {
            g.rt.services.takeAnnouncements();
            g.press(Qt::Key(kStatusKey));
            return g.rt.services.takeAnnouncements();
        };
        g.typeLevel("3");
        QCOMPARE(status(), QStringList{"エスで スタート、レベル 3"});
        QCOMPARE(g.w.Text1.text(), QString("3"));  // the key typed nothing
        g.press(Qt::Key_S);
        g.rt.clock.advance(2000);
        QCOMPARE(status(), QStringList{"レベル 3、みせています、7 こ ちゅう 2 こ"});
        g.rt.clock.advance(5000);
        QCOMPARE(status(), QStringList{"レベル 3、7 こ でました、もうすぐ にゅうりょく"});
        g.waitForRecall();
        QCOMPARE(status(), QStringList{"レベル 3、にゅうりょく 7 こ ちゅう 0 こ"});
        g.press(Qt::Key_Up);
        g.press(Qt::Key_Left);
        QCOMPARE(status(), QStringList{"レベル 3、にゅうりょく 7 こ ちゅう 2 こ"});
    }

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
        for (bool forward : {true, false})
            QCOMPARE(focusWalkNames(g.w, kFocusable, forward), walk);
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
        QVERIFY(g.w.startAllowed() && !g.w.inputOpen());
        QCOMPARE(g.w.phase(), Phase::Title);
        QCOMPARE(int(g.w.hideTicks()), 0);
        QCOMPARE(int(g.w.colourStep()), 0);
        QCOMPARE(g.w.lv.foreColor(), rgb(0, 0, 255));
        QCOMPARE(g.w.nyuryoku.backColor(), rgb(192, 192, 192));
        QCOMPARE(g.w.yajirusi.backColor(), rgb(255, 255, 255));
        QCOMPARE(g.w.title.backColor(), rgb(255, 255, 255));
        QCOMPARE(g.w.Label1.backColor(), rgb(255, 255, 255));
        QVERIFY(g.w.Text1.lineEdit()->alignment() & Qt::AlignRight);
        const Qt::WindowFlags flags = g.w.windowFlags();
        QVERIFY((flags & Qt::WindowMinimizeButtonHint) && (flags & Qt::WindowMaximizeButtonHint));
    }

    void titleStepsThroughAllFiftyColoursOnceAScreenRefresh()
    {
        Game g;
        // Before the first tick the title has the default text colour, as Label1 has.
        QCOMPARE(g.w.title.foreColor(), g.w.Label1.foreColor());
        // Two whole runs, millisecond by millisecond: each change is the next colour,
        // drawn at once, and stays at least one refresh of a 60 Hz screen.
        std::vector<std::pair<std::int64_t, QColor>> changes;
        QColor shown = g.w.title.foreColor();
        while (g.rt.clock.now() < 2000) {
            g.rt.clock.advance(1);
            const QColor now = g.w.title.foreColor();
            QCOMPARE(g.w.title.widget()->palette().color(QPalette::WindowText), now);
            if (now != shown)
                changes.emplace_back(g.rt.clock.now(), now);
            shown = now;
        }
        QVERIFY(changes.size() >= 100);
        QCOMPARE(changes[0].second, rgb(5, 5, 250));
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const int step = int(i % 50 + 1) * 5;
            QCOMPARE(changes[i].second, rgb(step, step, 255 - step));
            if (i > 0)
                QVERIFY2(changes[i].first - changes[i - 1].first >= 17, qPrintable(QString::number(i)));
        }
        // A whole run of fifty colours lasts between half a second and a second.
        const std::int64_t run = changes[50].first - changes[0].first;
        QVERIFY2(run >= 500 && run <= 1000, qPrintable(QString::number(run)));
        QCOMPARE(changes[49].second, rgb(250, 250, 5));
        QCOMPARE(int(g.w.colourStep()), int((changes.size() - 1) % 50 + 1) * 5);
        // The table's interval stays as it is; only the pace of its ticks is the toolkit's.
        QCOMPARE(g.w.Timer3.interval(), 1);
    }

    void minimisedTitleKeepsItsColourAndGoesOnFromItWhenRestored()
    {
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            QSKIP("a Wayland client is not told that it is minimised: Qt takes the state back at once");
        Game g;
        g.rt.clock.advance(7 * kDrawPaceMs);
        QCOMPARE(int(g.w.colourStep()), 35);
        g.w.showMinimized();
        QCoreApplication::processEvents();
        g.rt.clock.advance(5000);
        QCOMPARE(int(g.w.colourStep()), 35);
        QCOMPARE(g.w.title.foreColor(), rgb(35, 35, 220));
        QCOMPARE(g.rt.clock.running(), 0);
        g.w.showNormal();
        awaitExposed(g.w);
        QCoreApplication::processEvents();
        g.rt.clock.advance(kDrawPaceMs);
        QCOMPARE(g.w.title.foreColor(), rgb(40, 40, 215));
        // Minimised during play, the arrows still come one a second.
        g.press(Qt::Key_S);
        g.w.showMinimized();
        QCoreApplication::processEvents();
        g.rt.clock.advance(3000);
        QCOMPARE(g.arrows(), 3);
    }

    void startReadsTheLevelLeniently_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("level");
        // clang-format off
        QTest::newRow("empty") << "" << "0";
        QTest::newRow("05") << "05" << "5";
        QTest::newRow("+7") << "+7" << "7";
        QTest::newRow("1a") << "1a" << "1";
        QTest::newRow("ab") << "ab" << "0";
        QTest::newRow(".5") << ".5" << "0.5";
        QTest::newRow("9.") << "9." << "9";
        QTest::newRow("-3") << "-3" << "-3";
        // clang-format on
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
        g.rt.clock.advance(7 * kDrawPaceMs);
        g.press(Qt::Key_S, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(g.w.lv.caption(), QString("1"));
        QVERIFY(g.w.lv.visible() && g.w.lvlabel.visible() && g.w.yajirusi.visible() && g.w.nyuryoku.visible());
        QVERIFY(!g.w.title.visible() && !g.w.Label1.visible() && !g.w.Text1.visible());
        QVERIFY(!g.w.Timer3.enabled());
        QCOMPARE(g.w.phase(), Phase::Showing);
        QCOMPARE(g.rt.clock.running(), 1);
        for (const QColor& back : {g.w.backColor(), g.w.lv.backColor(), g.w.lvlabel.backColor()})
            QCOMPARE(back, rgb(100, 100, 100));
        QCOMPARE(g.w.nyuryoku.backColor(), rgb(192, 192, 192));
        QCOMPARE(g.w.nyuryoku.caption(), QString());
        QCOMPARE(g.sequence(), QString());
        QVERIFY(!g.w.inputOpen());
        // The hidden box lets go of the focus: during play the window gets the keys.
        QVERIFY(g.w.focusWidget() == nullptr);
        // The title stops where it was.
        g.rt.clock.advance(500);
        QCOMPARE(int(g.w.colourStep()), 35);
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
        QCOMPARE(g.w.phase(), Phase::Title);
        QVERIFY(g.w.title.visible() && g.w.Timer3.enabled() && !g.w.Timer1.enabled());
        QVERIFY(!g.w.inputOpen() && g.w.nyuryoku.caption().isEmpty() && g.sequence().isEmpty());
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
        QCOMPARE(g.w.phase(), Phase::HideDelay);
        QCOMPARE(g.rt.clock.running(), 1);
        // Blanked three seconds after the last arrow: the ground takes the arrows' colour.
        g.rt.clock.advance(2999);
        QCOMPARE(g.w.yajirusi.backColor(), rgb(255, 255, 255));
        QCOMPARE(g.w.phase(), Phase::HideDelay);
        g.rt.clock.advance(1);
        QCOMPARE(g.w.yajirusi.backColor(), g.w.yajirusi.foreColor());
        QCOMPARE(g.w.nyuryoku.backColor(), rgb(255, 255, 255));
        QCOMPARE(g.w.phase(), Phase::Answering);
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
        QCOMPARE(g.w.phase(), Phase::HideDelay);
        g.answer(kDown + kRight);
        g.press(Qt::Key_Space);
        QCOMPARE(g.w.nyuryoku.caption(), QString());
        QVERIFY(g.rt.services.messages.isEmpty());
        g.rt.clock.advance(3000);
        QCOMPARE(g.w.phase(), Phase::Answering);
        QCOMPARE(g.arrows(), 4);
        QCOMPARE(g.w.nyuryoku.caption(), QString());
    }

    void spaceBarJudgesTheAnswer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("nextTurn");
        // clang-format off
        QTest::newRow("correct") << "correct" << "Next!" << "2" << 6;
        QTest::newRow("wrong") << "wrong" << "Miss!" << "1" << 5;
        QTest::newRow("empty") << "empty" << "Miss!" << "1" << 5;
        QTest::newRow("prefix") << "prefix" << "Miss!" << "1" << 5;
        QTest::newRow("overlong") << "overlong" << "Miss!" << "1" << 5;
        // clang-format on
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
        QCOMPARE(g.w.phase(), Phase::Showing);
        QCOMPARE(int(g.w.hideTicks()), 0);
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
        Phase phase = Phase::Answering;
        QString rowsAfterWaiting;
        g.rt.services.whileMessageShown = [&](const QString&) {
            running = g.rt.clock.running();
            timerEnabled = g.anyTimerRunning();
            phase = g.w.phase();
            g.rt.clock.advance(5000);
            rowsAfterWaiting = g.sequence() + "|" + g.w.nyuryoku.caption();
        };
        g.press(Qt::Key_Space);
        QCOMPARE(g.rt.services.messages, QStringList{"Next!"});
        QCOMPARE(running, 0);
        QVERIFY(!timerEnabled);
        QCOMPARE(phase, Phase::Judging);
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
            return QStringList{g.w.lv.caption(),
                               g.sequence(),
                               g.w.nyuryoku.caption(),
                               QString::number(g.w.Timer1.enabled()),
                               QString::number(g.w.Timer2.enabled()),
                               QString::number(g.w.Timer3.enabled()),
                               QString::number(g.w.inputOpen()),
                               QString::number(g.w.hideTicks()),
                               QString::number(g.w.title.visible()),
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
        QCOMPARE(g.w.phase(), Phase::Answering);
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

    void turnKeepsEveryArrowInPlaceAndTheAnswerUnderIt_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("arrows");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("minHeight");
        QTest::newRow("level 1") << "1" << 5 << 1 << 25;
        QTest::newRow("level 30") << "30" << 34 << 1 << 25;
        // Too many for one line of arrows at half their width or more: two lines.
        QTest::newRow("level 36") << "36" << 40 << 2 << 14;
        QTest::newRow("level 99") << "99" << 103 << 2 << 14;
    }
    void turnKeepsEveryArrowInPlaceAndTheAnswerUnderIt()
    {
        QFETCH(QString, level);
        QFETCH(int, arrows);
        QFETCH(int, lines);
        QFETCH(int, minHeight);
        Game g;
        g.startAt(level);
        Label& row = g.w.yajirusi;
        const QRgb ground = row.backColor().rgb();
        g.rt.clock.advance(1000);
        const QImage firstImage = row.widget()->grab().toImage();
        const qreal scale = firstImage.devicePixelRatio();
        const QRect first = onImage(row.cellRect(0), scale);
        const QImage firstDrawn = firstImage.copy(first);
        g.rt.clock.advance(qint64(arrows - 1) * 1000);
        QCOMPARE(g.arrows(), arrows);
        // The first arrow is drawn where and as it was when it came.
        QCOMPARE(row.widget()->grab().toImage().copy(first), firstDrawn);

        // Worst cases drawn in the turn's grid: all up arrows for the height, and
        // alternating right and left arrows, whose ink is widest, for the space between.
        const QString shown = g.sequence();
        row.setCaption(QString(arrows, kUp[0]));
        QImage image = row.widget()->grab().toImage();
        for (int i = 0; i < arrows; ++i)
            QVERIFY2(inkHeight(image, onImage(row.cellRect(i), scale), ground) >= minHeight * scale,
                     qPrintable(QString::number(i)));
        QString wide;
        for (int i = 0; i < arrows; ++i)
            wide += (i % 2 ? kLeft : kRight);
        row.setCaption(wide);
        image = row.widget()->grab().toImage();
        const int columns = int((arrows + lines - 1) / lines);
        for (int line = 0; line < lines; ++line) {
            const QRect band = onImage(row.cellRect(line * columns), scale).adjusted(0, 1, 0, -1);
            const QRect inner = onImage(row.widget()->contentsRect(), scale);
            const QRect part(inner.left(), band.top(), inner.width(), band.height());
            QCOMPARE(strokes(inkColumns(image, part, ground)), std::min(columns, arrows - line * columns));
        }
        // The lines fill the row's height.
        QVERIFY(row.cellRect(arrows - 1).bottom() >= row.widget()->contentsRect().bottom() - 2);
        row.setCaption(shown);

        // The answer's n-th arrow stands under the n-th shown one, in the same size.
        g.rt.clock.advance(3000);
        g.answer(g.sequence());
        const QPoint shownAt = row.widget()->mapTo(&g.w, QPoint(0, 0));
        const QPoint typedAt = g.w.nyuryoku.widget()->mapTo(&g.w, QPoint(0, 0));
        for (int i = 0; i < arrows; ++i) {
            const QRectF a = row.cellRect(i).translated(shownAt);
            const QRectF b = g.w.nyuryoku.cellRect(i).translated(typedAt);
            QCOMPARE(b.left(), a.left());
            QCOMPARE(b.width(), a.width());
        }
    }

    void levelStandsAtFullHeightOnTheBaselineOfLv_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("fullHeight");
        for (const char* l : {"1", "9", "30", "99"})
            QTest::newRow(l) << l << true;
        for (const char* l : {"100", "0.5", "-3", "12345"})
            QTest::newRow(l) << l << false;
    }
    void levelStandsAtFullHeightOnTheBaselineOfLv()
    {
        QFETCH(QString, level);
        QFETCH(bool, fullHeight);
        Game g;
        g.startAt("1");
        // Ink of the two labels, told apart by colour: "Lv." in the text colour, the level in blue.
        const auto inkOf = [&](const QString& shown) {
            g.w.lv.setCaption(shown);
            const QImage image = g.w.centralWidget()->grab().toImage();
            const QRect area =
                onImage(toPixels(g.w.lvlabel.rect()).united(toPixels(g.w.lv.rect())), image.devicePixelRatio());
            QRect lvInk, levelInk;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c == rgb(100, 100, 100))
                        continue;
                    if (c.blue() > c.red() + 40)
                        levelInk |= QRect(x, y, 1, 1);
                    else if (c.red() < 60)
                        lvInk |= QRect(x, y, 1, 1);
                }
            return std::pair{lvInk, levelInk};
        };
        const int scale = int(g.w.devicePixelRatio());
        const QRect one = inkOf("1").second;
        const auto [lvInk, levelInk] = inkOf(level);
        const QRect box = onImage(toPixels(g.w.lv.rect()), scale);
        // Whole inside its box, clear of "Lv.", standing on the same baseline.
        QVERIFY2(box.adjusted(scale, 0, -scale, 0).contains(levelInk), qPrintable(level));
        QVERIFY2(levelInk.left() > lvInk.right() + scale,
                 qPrintable(QString("%1 %2").arg(levelInk.left()).arg(lvInk.right())));
        QVERIFY(std::abs(levelInk.bottom() - lvInk.bottom()) <= scale || !fullHeight);
        if (fullHeight)
            QVERIFY2(std::abs(levelInk.top() - one.top()) <= scale &&
                         std::abs(levelInk.bottom() - one.bottom()) <= scale,
                     qPrintable(QString("%1..%2 for %3..%4")
                                    .arg(levelInk.top())
                                    .arg(levelInk.bottom())
                                    .arg(one.top())
                                    .arg(one.bottom())));
    }

    void arrowLayoutFollowsItsTable_data() { addLayoutRows(tables::DIDO); }
    void arrowLayoutFollowsItsTable()
    {
        Game g;
        QCOMPARE(g.w.centralWidget()->size(), QSize(670, 361));
        checkLayoutRow(kControls, g.w);
    }
};

FORMKIT_TEST_MAIN(ArrowsTest)
#include "test_arrows.moc"
