// SPDX-License-Identifier: MIT
// roded played through its window: words committed into the box as an input
// method commits them, rows driven by the manual clock, draws fixed where a
// test must know the words.
#include "testing/gametest.h"
#include "romaji.h"
#include "typingrules.h"
#include "typingwindow.h"
#include "windowtables.h"

#include <QLineEdit>

using namespace formkit;
using namespace formkit::testing;
using typing::Phase;
using typing::tableWord;
using typing::TypingWindow;


namespace {
constexpr int kTick = 10;
const QString kStart = QStringLiteral("スタート");
const QString kInstruction =
    QString::fromUtf16(u"\u2193\u201D\u30B9\u30BF\u30FC\u30C8\u201D\u3063\u3066\u3044\u308C\u3066\u306D");
const QColor kWhite(255, 255, 255);

QString stars(int n) { return QString(n, QChar(0x2605)); }

// A draw that picks the given word table index.
float drawFor(int index) { return (float(index) + 0.5f) / float(typing::kWordCount); }

struct Game : GameFixture<TypingWindow> {
    Label& row(int i) { return w.Label1[std::size_t(i)]; }
    int endLine() const { return w.Picture1.width(); }
    void type(const QString& text) { commitText(w.Text1.lineEdit(), text); }
    // Keys typed with the input method off: each letter reaches the box as it is.
    // (Only the presses: see the Tab keys below.)
    void typeKeys(const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w.Text1.lineEdit(), &press);
        }
    }
    void nextDraws(std::initializer_list<int> indexes)
    {
        for (int index : indexes)
            rt.services.queued.push_back(drawFor(index));
    }
    // Starts the game with the rows showing the words of the given indexes.
    void start(std::initializer_list<int> indexes = {0, 4, 14, 17})
    {
        nextDraws(indexes);
        type(kStart);
    }
    // Plays row i's word until the row moves at the given speed; the row keeps its word.
    void playRowUpTo(int i, int speed)
    {
        while (w.rowSpeed()[std::size_t(i)] < speed) {
            nextDraws({w.wordIndex()[std::size_t(i)]});
            type(row(i).caption());
        }
    }
    // Puts a row where its next tick takes its right edge to the end line plus offset.
    void landNextTick(int i, int offset = 0)
    {
        row(i).setLeft(endLine() + offset - row(i).width() - w.rowSpeed()[std::size_t(i)]);
    }
    QStringList captions()
    {
        QStringList c;
        for (int i = 0; i < 4; ++i)
            c << row(i).caption();
        return c;
    }
    QList<int> lefts()
    {
        QList<int> l;
        for (int i = 0; i < 4; ++i)
            l << row(i).left();
        return l;
    }
};

// What a word typed at a row's speed scores, and the speed the row goes on at:
// the rows of the scoring tests, in the window and as functions.
void speedTable()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("next");
    QTest::newRow("10") << 10 << 100 << 20;
    QTest::newRow("40") << 40 << 100 << 50;
    QTest::newRow("50") << 50 << 200 << 60;
    QTest::newRow("90") << 90 << 200 << 100;
    QTest::newRow("100") << 100 << 300 << 110;
    QTest::newRow("230") << 230 << 300 << 240;
    QTest::newRow("240 stays") << 240 << 300 << 240;
}

#define CONTROL(member) FORMKIT_CONTROL(TypingWindow, member)

// The controls that can take the focus.
const ControlIn<TypingWindow> kFocusable[] = {CONTROL(Text1), CONTROL(Picture1)};

// Every control by its table name; the table itself is the one the desktop
// checks hold (tests/desktop/tables.py).
const ControlIn<TypingWindow> kControls[] = {
    CONTROL(Picture1),
    FORMKIT_CONTROL_NAMED(TypingWindow, "Label1(0)", Label1[0]),
    FORMKIT_CONTROL_NAMED(TypingWindow, "Label1(1)", Label1[1]),
    FORMKIT_CONTROL_NAMED(TypingWindow, "Label1(2)", Label1[2]),
    FORMKIT_CONTROL_NAMED(TypingWindow, "Label1(3)", Label1[3]),
    CONTROL(Label4),
    CONTROL(hp),
    CONTROL(Label2),
    CONTROL(Label3),
    CONTROL(Text1),
};
}  // namespace

class TypingTest : public QObject {
    Q_OBJECT
private slots:
    // The status key, from the box, types nothing and says the rows' words by their
    // readings, nearest the end line first, then the stars and the score.
    void statusKeySaysTheWordsNearestTheEdgeFirst()
    {
        Game g;
        pressKey(g.w, Qt::Key(kStatusKey));
        QCOMPARE(g.rt.services.takeAnnouncements(), QStringList{"スタートを いれてね、ほし 6、とくてん 0"});
        g.start();  // 料理, 雷, 名古屋, 数学
        g.row(2).setLeft(5000);
        g.row(0).setLeft(3000);
        g.row(3).setLeft(1000);
        g.rt.services.takeAnnouncements();
        pressKey(g.w, Qt::Key(kStatusKey));
        QCOMPARE(g.w.Text1.text(), QString());
        QCOMPARE(g.rt.services.takeAnnouncements(),
                 QStringList{"なごや、りょうり、すうがく、かみなり、ほし 6、とくてん 0"});
        // A miss takes a star and a match scores; each sends its row back to the left, where
        // the longer word reaches farther than the one-character word that has moved a tick.
        g.landNextTick(2);
        g.rt.clock.advance(10);
        g.nextDraws({13});
        g.type(QStringLiteral("料理"));
        g.rt.services.takeAnnouncements();
        pressKey(g.w, Qt::Key(kStatusKey));
        QCOMPARE(g.rt.services.takeAnnouncements(),
                 QStringList{"すうがく、なごや、とうきょう、かみなり、ほし 5、とくてん 100"});
    }

    void windowOpensWaitingWithHyphensAndTheBoxFocused()
    {
        Game g;
        QCOMPARE(g.w.windowTitle(), QString("roded"));
        QCOMPARE(g.w.centralWidget()->size(), QSize(683, 319));
        QCOMPARE(g.w.backColor(), QColor(128, 128, 128));
        QVERIFY(!(g.w.windowFlags() & Qt::WindowMaximizeButtonHint));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(g.row(i).caption(), QString("-------"));
            QCOMPARE(g.row(i).left(), 0);
            QCOMPARE(g.row(i).backColor(), kWhite);
            QVERIFY(!g.row(i).autoSize());
            QCOMPARE(g.w.rowSpeed()[std::size_t(i)], 10);
        }
        QCOMPARE(g.w.hp.caption(), kInstruction);
        QVERIFY(!g.w.Label4.visible());
        QCOMPARE(g.w.Label3.caption(), QString("0"));
        QCOMPARE(g.w.Text1.text(), QString());
        QCOMPARE(g.w.focusWidget(), g.w.Text1.widget());
        QCOMPARE(g.w.lifeCount(), 6);
        QCOMPARE(g.rt.clock.running(), 0);
        g.rt.clock.advance(5000);
        QCOMPARE(g.lefts(), QList<int>({0, 0, 0, 0}));
        // Tab goes from the box to the playfield and back; the labels take no focus.
        // (Only the press: Qt 6.4's Wayland client crashes on a key release in a
        // line edit when the compositor has no seat, as the headless test one has.)
        const auto tab = [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(g.w.focusWidget(), &press);
        };
        tab();
        QCOMPARE(g.w.focusWidget(), g.w.Picture1.widget());
        tab();
        QCOMPARE(g.w.focusWidget(), g.w.Text1.widget());
    }

    void theEndLineIsTheOuterWidthReadAtLoad()
    {
        Game g;
        // Once the window is on screen its frame is known (none offscreen; on Wayland, Qt's own).
        QVERIFY(QTest::qWaitForWindowExposed(&g.w));
        const int end = g.endLine();
        QVERIFY(end >= 10245);
        QCOMPARE(end, g.w.outerWidth());
        QCOMPARE(g.w.Picture1.left(), 0);
        QCOMPARE(g.w.Picture1.top(), 0);
        g.w.resize(900, 400);
        QCOMPARE(g.endLine(), end);
    }

    void startWordStartsOnlyWhenExact_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("starts");
        QTest::newRow("exact") << kStart << true;
        QTest::newRow("blank after") << kStart + " " << false;
        QTest::newRow("ideographic blank before") << QString::fromUtf16(u"\u3000") + kStart << false;
        QTest::newRow("hiragana") << QString("すたーと") << false;
        QTest::newRow("half-width katakana") << QString("ｽﾀｰﾄ") << false;
        QTest::newRow("part") << QString("スター") << false;
    }
    void startWordStartsOnlyWhenExact()
    {
        QFETCH(QString, typed);
        QFETCH(bool, starts);
        Game g;
        g.nextDraws({4, 5, 4, 40});
        g.type(typed);
        if (!starts) {
            QCOMPARE(g.w.Text1.text(), typed);
            QCOMPARE(g.w.hp.caption(), kInstruction);
            QVERIFY(!g.w.Label4.visible());
            QCOMPARE(g.captions(), QStringList(4, "-------"));
            g.rt.clock.advance(1000);
            QCOMPARE(g.lefts(), QList<int>({0, 0, 0, 0}));
            return;
        }
        QCOMPARE(g.w.Text1.text(), QString());
        QCOMPARE(g.w.hp.caption(), stars(6));
        QVERIFY(g.w.Label4.visible());
        QCOMPARE(g.captions(), QStringList({"雷", "運動会", "雷", "殺陣"}));
        QCOMPARE(g.rt.services.reseeds, 1);
        QCOMPARE(g.rt.services.beeps, 0);
        QCOMPARE(g.w.Label3.caption(), QString("0"));
        // Each row is sized to its word.
        QVERIFY(g.row(0).autoSize());
        QCOMPARE(g.row(0).width(), g.row(2).width());
        QVERIFY(g.row(1).width() > g.row(0).width());
        QCOMPARE(g.row(0).widget()->width() * 15, g.row(0).width());
        // The rows move 10 twips a tick, the first tick 10 ms after the start.
        g.rt.clock.advance(kTick - 1);
        QCOMPARE(g.lefts(), QList<int>({0, 0, 0, 0}));
        g.rt.clock.advance(1);
        QCOMPARE(g.lefts(), QList<int>({10, 10, 10, 10}));
        g.rt.clock.advance(5 * kTick);
        QCOMPARE(g.lefts(), QList<int>({60, 60, 60, 60}));
    }

    void startWordDuringPlayStartsNothingAndStays()
    {
        Game g;
        g.start();
        g.playRowUpTo(1, 50);
        g.rt.clock.advance(3 * kTick);
        const QStringList words = g.captions();
        const int reseeds = g.rt.services.reseeds;
        const QString score = g.w.Label3.caption();
        g.type(kStart);
        QCOMPARE(g.w.Text1.text(), kStart);
        QCOMPARE(g.captions(), words);
        QCOMPARE(g.w.hp.caption(), stars(6));
        QCOMPARE(g.w.rowSpeed()[1], 50);
        QCOMPARE(g.rt.services.reseeds, reseeds);
        QCOMPARE(g.w.Label3.caption(), score);
    }

    void typingAShownWordScoresBySpeed_data() { speedTable(); }
    void typingAShownWordScoresBySpeed()
    {
        QFETCH(int, speed);
        QFETCH(int, points);
        QFETCH(int, next);
        Game g;
        g.start({0, 4, 14, 17});
        g.playRowUpTo(2, speed);
        g.rt.clock.advance(4 * kTick);
        g.w.Label3.setNumber(500);
        const int beeps = g.rt.services.beeps;
        const int reseeds = g.rt.services.reseeds;
        g.nextDraws({39});
        g.type("名古屋");
        QCOMPARE(g.w.Label3.caption(), QString::number(500 + points));
        QCOMPARE(g.rt.services.beeps, beeps + 1);
        QCOMPARE(g.rt.services.reseeds, reseeds + 1);
        QCOMPARE(g.row(2).backColor(), QColor(255, 255 - speed, 255 - speed));
        QCOMPARE(g.row(2).caption(), QString("稲妻"));
        QCOMPARE(g.row(2).left(), 0);
        QCOMPARE(int(g.w.rowSpeed()[2]), next);
        QCOMPARE(g.w.Text1.text(), QString());
        QCOMPARE(g.w.rowMatched(), (std::array<bool, 4>{}));
        // The other rows are as they were.
        QCOMPARE(g.captions(), QStringList({"料理", "雷", "稲妻", "数学"}));
        QCOMPARE(g.row(0).left(), 4 * 10);
        QCOMPARE(g.row(3).backColor(), kWhite);
        QCOMPARE(g.w.rowSpeed()[3], 10);
        // From now on it moves at its new speed.
        g.rt.clock.advance(kTick);
        QCOMPARE(g.row(2).left(), next);
    }

    void aRowPlayedUpToTheTopSpeedStaysThere()
    {
        Game g;
        g.start({0, 4, 14, 17});
        int score = 0;
        for (int expected = 20; expected <= 240; expected += 10) {
            score += typing::pointsForSpeed(expected - 10);
            g.nextDraws({4});
            g.type("雷");
            QCOMPARE(int(g.w.rowSpeed()[1]), expected);
        }
        g.nextDraws({4});
        g.type("雷");
        QCOMPARE(g.w.rowSpeed()[1], 240);
        QCOMPARE(g.row(1).backColor(), QColor(255, 15, 15));
        QCOMPARE(g.w.Label3.number(), score + 300);
        QCOMPARE(g.w.Label3.caption(), QString("5900"));
        QCOMPARE(g.rt.services.beeps, 24);
    }

    void twoRowsShowingTheSameWordAreBothMatched()
    {
        Game g;
        g.start({13, 6, 13, 7});
        g.nextDraws({8, 9});
        g.type("東京");
        QCOMPARE(g.w.Label3.caption(), QString("200"));
        QCOMPARE(g.rt.services.beeps, 2);
        QCOMPARE(g.captions(), QStringList({"登山", "日本語", "練習", "中国"}));
        QCOMPARE(g.w.rowSpeed(), (std::array<std::int16_t, 4>{20, 10, 20, 10}));
        QCOMPARE(g.w.Text1.text(), QString());
    }

    void textThatIsNotExactlyAWordStaysInTheBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("more") << QString("数学s");
        QTest::newRow("part") << QString("数");
        QTest::newRow("blank after") << QString("数学 ");
        QTest::newRow("in kana") << QString("すうがく");
    }
    void textThatIsNotExactlyAWordStaysInTheBox()
    {
        QFETCH(QString, typed);
        Game g;
        g.start({0, 4, 14, 17});
        g.type(typed);
        QCOMPARE(g.w.Text1.text(), typed);
        QCOMPARE(g.w.Label3.caption(), QString("0"));
        QCOMPARE(g.rt.services.beeps, 0);
        QCOMPARE(g.row(3).caption(), QString("数学"));
    }

    void theHyphensBeforeTheStartMatchAllFourRows()
    {
        Game g;
        g.nextDraws({0, 1, 2, 3});
        g.type("-------");
        QCOMPARE(g.w.Label3.caption(), QString("400"));
        QCOMPARE(g.rt.services.beeps, 4);
        QCOMPARE(g.captions(), QStringList({"料理", "病院", "天気", "動物"}));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(g.row(i).backColor(), QColor(255, 245, 245));
            QCOMPARE(g.w.rowSpeed()[std::size_t(i)], 20);
        }
        QCOMPARE(g.w.Text1.text(), QString());
        QCOMPARE(g.w.phase(), Phase::Waiting);
        QCOMPARE(g.w.hp.caption(), kInstruction);
        g.rt.clock.advance(1000);
        QCOMPARE(g.lefts(), QList<int>({0, 0, 0, 0}));
        // The start gives new words and keeps the speeds.
        g.start({5, 6, 7, 8});
        QCOMPARE(g.captions(), QStringList({"運動会", "日本語", "中国", "登山"}));
        g.rt.clock.advance(kTick);
        QCOMPARE(g.lefts(), QList<int>({20, 20, 20, 20}));
    }

    void aMissEmptiesTheBoxPausesAndSendsTheRowBack()
    {
        Game g;
        g.start({0, 4, 14, 17});
        g.playRowUpTo(0, 110);
        g.nextDraws({20});
        g.type("料理");  // row 0 tinted, speed 120, showing 知識
        QCOMPARE(g.w.rowSpeed()[0], 120);
        const int score = g.w.Label3.number();
        g.type("数");
        g.rt.clock.advance(3 * kTick);
        g.landNextTick(0);
        const std::int64_t before = g.rt.clock.now();
        const std::int64_t ticks = g.rt.clock.ticks();
        g.rt.clock.advance(kTick);
        QCOMPARE(g.w.Text1.text(), QString());
        QCOMPARE(g.rt.clock.slept(), 1000);
        QCOMPARE(g.rt.clock.now(), before + kTick + 1000);
        // The tick that fell due during the pause came at once after it: the row
        // went back to the left edge and has made one step at speed 10 since.
        QCOMPARE(g.rt.clock.ticks(), ticks + 2);
        QCOMPARE(g.row(0).left(), 10);
        QCOMPARE(g.row(0).backColor(), kWhite);
        QCOMPARE(g.row(0).caption(), QString("知識"));
        QCOMPARE(g.w.rowSpeed()[0], 10);
        QCOMPARE(g.w.lifeCount(), 5);
        QCOMPARE(g.w.hp.caption(), stars(5));
        // The rows after it moved on in the missing tick, and again in the next.
        QCOMPARE(g.lefts(), QList<int>({10, 50, 50, 50}));
        // Back at speed 10, its next match scores 100 and tints it lightly.
        g.type("知識");
        QCOMPARE(g.w.Label3.number(), score + 100);
        QCOMPARE(g.row(0).backColor(), QColor(255, 245, 245));
    }

    void aRowMissesWhenItsEdgeReachesTheEndLine_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("misses");
        QTest::newRow("exactly on the line") << 0 << true;
        QTest::newRow("past the line") << 7 << true;
        QTest::newRow("one twip short") << -1 << false;
    }
    void aRowMissesWhenItsEdgeReachesTheEndLine()
    {
        QFETCH(int, offset);
        QFETCH(bool, misses);
        Game g;
        g.start();
        g.landNextTick(3, offset);
        const int landed = g.row(3).left() + 10;
        g.rt.clock.advance(kTick);
        QCOMPARE(g.w.lifeCount(), misses ? 5 : 6);
        QCOMPARE(g.rt.clock.slept(), misses ? 1000 : 0);
        QCOMPARE(g.row(3).left(), misses ? 10 : landed);  // after a miss, one step from the edge
    }

    void twoMissesInOneTickCostTwoLivesWithAPauseEach()
    {
        Game g;
        g.start();
        g.landNextTick(1);
        g.landNextTick(3, 5);
        g.rt.clock.advance(kTick);
        QCOMPARE(g.w.lifeCount(), 4);
        QCOMPARE(g.w.hp.caption(), stars(4));
        QCOMPARE(g.rt.clock.slept(), 2000);
        // Rows 1 and 3 went back to the edge; all four have made one more step since.
        QCOMPARE(g.lefts(), QList<int>({20, 10, 20, 10}));
    }

    void theSixthMissShowsTheTwoMessagesAndEnds()
    {
        Game g;
        g.nextDraws({0, 1, 2, 3});
        g.type("-------");  // 400 points before the start
        g.start({6, 6, 6, 6});
        QList<int> frozen;
        std::int64_t ticks = 0;
        g.rt.services.whileMessageShown = [&](const QString&) {
            // Time goes on while a box is up; nothing moves and nothing restarts.
            frozen = g.lefts();
            ticks = g.rt.clock.ticks();
            g.rt.clock.advance(5000);
            g.type(kStart);
            QCOMPARE(g.lefts(), frozen);
            QCOMPARE(g.rt.clock.ticks(), ticks);
            QCOMPARE(g.w.lifeCount(), 0);
            QCOMPARE(g.w.hp.caption(), QString());
            QCOMPARE(g.rt.services.ends, 0);
        };
        g.rt.clock.advance(60000);
        QCOMPARE(g.rt.services.messages,
                 QStringList({QString::fromUtf16(u"\u3052\uFF5E\u3080\u3000\u3000\u7CF8\u51AC\u308A\uFF5E"),
                              QString::fromUtf16(u"400\u70B9\u3068\u3063\u305F\uFF5E\u3000")}));
        QCOMPARE(g.rt.services.ends, 1);
        QCOMPARE(g.rt.clock.slept(), 6000);
        QCOMPARE(g.rt.clock.running(), 0);
        QCOMPARE(g.w.phase(), Phase::GameOver);
        QVERIFY(g.w.Label4.visible());
        // Rows 0 to 2 missed twice; row 3 would have missed with them but the game ended first.
        const std::int64_t ended = g.rt.clock.ticks();
        g.rt.clock.advance(10000);
        QCOMPARE(g.rt.clock.ticks(), ended);
        QCOMPARE(g.w.Label3.caption(), QString("400"));
    }

    void compositionNeverMatchesACommitDoes()
    {
        Game g;
        QLineEdit* box = g.w.Text1.lineEdit();
        composeText(box, kStart);
        QCOMPARE(g.w.phase(), Phase::Waiting);
        QCOMPARE(g.w.Text1.text(), QString());
        g.nextDraws({0, 4, 14, 17});
        commitText(box, kStart);
        QCOMPARE(g.w.phase(), Phase::Playing);
        for (const QString& preedit : {QString("ｓ"), QString("すう"), QString("すうがく"), QString("数学")}) {
            composeText(box, preedit);
            QCOMPARE(g.w.Text1.text(), QString());
            QCOMPARE(g.rt.services.beeps, 0);
            QCOMPARE(g.w.Text1.tip(), QString());
        }
        g.nextDraws({1});
        commitText(box, "数学");
        QCOMPARE(g.w.Label3.caption(), QString("100"));
        QCOMPARE(g.row(3).caption(), QString("病院"));
        QCOMPARE(g.w.Text1.text(), QString());
    }

    // Romaji that reaches the box with the input method off tells the player how to
    // switch it on, without changing the window; Japanese never does.
    void romajiOfAWordToTypeShowsHowToSwitchTheInputMethodOn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("hint");
        QTest::newRow("start word") << "suta-to" << false << true;
        QTest::newRow("start word in capitals, a blank after") << "SUTA-TO " << false << true;
        QTest::newRow("start word once started") << "suta-to" << true << false;
        QTest::newRow("shown word") << "toukyou" << true << true;
        QTest::newRow("shown word, another spelling") << "syakai" << true << true;
        QTest::newRow("word no row shows") << "oosaka" << true << false;
        QTest::newRow("part of a shown word") << "toukyo" << true << false;
        QTest::newRow("other letters") << "hello" << false << false;
        QTest::newRow("start word in kana") << "すたーと" << false << false;
        QTest::newRow("shown word in kana") << "しゃかい" << true << false;
    }
    void romajiOfAWordToTypeShowsHowToSwitchTheInputMethodOn()
    {
        QFETCH(QString, typed);
        QFETCH(bool, started);
        QFETCH(bool, hint);
        Game g;
        if (started)
            g.start({0, 4, 13, 19});  // 料理 雷 東京 社会
        const QStringList captions = g.captions();
        const QString hp = g.w.hp.caption();
        if (typed.front().isLetter() && typed.front().unicode() < 128)
            g.typeKeys(typed);
        else
            g.type(typed);
        QCOMPARE(g.w.Text1.tip(), hint ? QString("日本語入力がオフです。Ctrl+Space でオンにしてね") : QString());
        QCOMPARE(g.w.Text1.text(), typed);
        QCOMPARE(g.captions(), captions);
        QCOMPARE(g.w.hp.caption(), hp);
        QCOMPARE(g.w.Label3.caption(), QString("0"));
        QCOMPARE(g.rt.services.beeps, 0);
    }

    void theHintNamesTheInputMethodsKeyAndGoesAtTheNextChange_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("hint");
        // clang-format off
        QTest::newRow("fcitx5") << "Ctrl+Space" << "日本語入力がオフです。Ctrl+Space でオンにしてね";
        QTest::newRow("ibus") << "Super+Space" << "日本語入力がオフです。Super+Space でオンにしてね";
        QTest::newRow("Mozc under ibus, in direct input")
            << "ひらがなキーか、入力メニューの「ひらがな」" << "日本語入力がオフです。ひらがなキーか、入力メニューの「ひらがな」でオンにしてね";
        QTest::newRow("not known")
            << "" << "日本語入力がオフです。Ctrl+Space（fcitx5）か Super+Space（ibus）でオンにしてね";
        // clang-format on
    }
    void theHintNamesTheInputMethodsKeyAndGoesAtTheNextChange()
    {
        QFETCH(QString, key);
        QFETCH(QString, hint);
        Game g;
        g.rt.services.switchKey = key;
        g.typeKeys("suta-t");
        QCOMPARE(g.w.Text1.tip(), QString());
        g.typeKeys("o");
        QCOMPARE(g.w.Text1.tip(), hint);
        // The player switches the input method on, empties the box and commits the word.
        g.w.Text1.lineEdit()->selectAll();
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(g.w.Text1.lineEdit(), &backspace);
        QCOMPARE(g.w.Text1.tip(), QString());
        g.typeKeys("suta-to");
        QCOMPARE(g.w.Text1.tip(), hint);
        g.w.Text1.lineEdit()->selectAll();
        g.nextDraws({0, 4, 13, 19});
        g.type(kStart);
        QCOMPARE(g.w.phase(), Phase::Playing);
        QCOMPARE(g.w.Text1.tip(), QString());
    }

    void romajiReadsAsAnInputMethodReadsIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kana");
        // clang-format off
        QTest::newRow("Hepburn") << "shoukyaku" << "しょうきゃく";
        QTest::newRow("kunrei") << "syoukyaku" << "しょうきゃく";
        QTest::newRow("blank inside") << "suta to" << "";
        QTest::newRow("tsu") << "hattatsu" << "はったつ";
        QTest::newRow("tu") << "hattatu" << "はったつ";
        QTest::newRow("ju and zyu") << "juunan" << "じゅうなん";
        QTest::newRow("zyu") << "zyuunan" << "じゅうなん";
        QTest::newRow("chi and ti") << "chishiki" << "ちしき";
        QTest::newRow("ti") << "tisiki" << "ちしき";
        QTest::newRow("n before a consonant") << "tenki" << "てんき";
        QTest::newRow("nn") << "tennki" << "てんき";
        QTest::newRow("n and a quote") << "gen'sou" << "げんそう";
        QTest::newRow("final n") << "byouin" << "びょういん";
        QTest::newRow("n before a vowel") << "inazuma" << "いなずま";
        QTest::newRow("n before y") << "nyuu" << "にゅう";
        QTest::newRow("doubled consonant") << "sesshoku" << "せっしょく";
        QTest::newRow("long mark") << "suta-to" << "すたーと";
        QTest::newRow("capitals and blanks") << "  SUTA-TO " << "すたーと";
        QTest::newRow("kana") << "すたーと" << "";
        QTest::newRow("kanji") << "東京" << "";
        QTest::newRow("digits") << "t0kyo" << "";
        QTest::newRow("hyphens only") << "-------" << "";
        QTest::newRow("letters that spell no kana") << "xq" << "";
        QTest::newRow("consonant at the end") << "tok" << "";
        QTest::newRow("empty") << "" << "";
        // clang-format on
    }
    void romajiReadsAsAnInputMethodReadsIt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kana);
        QCOMPARE(typing::hiraganaFromRomaji(typed), kana);
    }

    void everyWordHasAReadingInHiragana()
    {
        QCOMPARE(typing::readingsOf(kStart), QStringList({"すたーと"}));
        QCOMPARE(typing::readingsOf("殺陣"), QStringList({"さつじん", "たて"}));
        QCOMPARE(typing::readingsOf("-------"), QStringList());
        for (int index = 0; index < typing::kWordCount; ++index) {
            const QStringList readings = typing::readingsOf(tableWord(index));
            QVERIFY2(!readings.isEmpty(), qPrintable(tableWord(index)));
            for (const QString& reading : readings) {
                for (const QChar c : reading)
                    QVERIFY2(c >= u'ぁ' && c <= u'ゖ', qPrintable(tableWord(index) + " " + reading));
            }
        }
    }

    // The box holds a bounded text, so that a flood of keys stays cheap; every
    // text it is ever compared with fits well inside that bound, so nothing a player
    // types to match is cut.
    void theBoxHoldsABoundedTextThatEveryMatchFits()
    {
        Game g;
        g.type(QString(200, QLatin1Char('a')));
        QCOMPARE(g.w.Text1.text(), QString(typing::kBoxLength, QLatin1Char('a')));
        g.w.Text1.setText("");
        QStringList compared{kStart, QStringLiteral("-------")};
        for (int index = 0; index < typing::kWordCount; ++index)
            compared << tableWord(index);
        for (const QString& text : compared)
            QVERIFY2(text.size() < typing::kBoxLength, qPrintable(text));
        // The start word after a full box emptied by the player still starts.
        g.type(QString(typing::kBoxLength, QLatin1Char('x')));
        g.w.Text1.setText("");
        g.start();
        QCOMPARE(g.w.phase(), Phase::Playing);
    }

    void everyIndexTheDrawCanGiveHasAWord()
    {
        QCOMPARE(typing::wordIndexFor(0.0f), 0);
        QCOMPARE(typing::wordIndexFor(std::nextafter(1.0f, 0.0f)), 40);
        QCOMPARE(typing::wordIndexFor(2.0f / 41.0f + 1e-6f), 2);
        QSet<QString> words;
        for (int index = 0; index < typing::kWordCount; ++index) {
            QVERIFY2(!tableWord(index).isEmpty(), qPrintable(QString::number(index)));
            words.insert(tableWord(index));
        }
        QCOMPARE(words.size(), typing::kWordCount);
        QCOMPARE(tableWord(0), QString("料理"));
        QCOMPARE(tableWord(2), QString("天気"));
        QCOMPARE(tableWord(3), QString("動物"));
        QCOMPARE(tableWord(40), QString("殺陣"));
        // Through the window: a row that draws any index shows a word and never
        // matches the emptied box.
        Game g;
        g.start({2, 2, 2, 2});
        QCOMPARE(g.captions(), QStringList(4, "天気"));
        for (int index = 0; index < typing::kWordCount; ++index) {
            g.nextDraws({index});
            g.type(g.row(0).caption());
            QCOMPARE(g.row(0).caption(), tableWord(index));
            QCOMPARE(g.w.wordIndex()[0], index);
            QCOMPARE(g.w.Text1.text(), QString());
        }
    }

    void scoringRulesAsFunctions_data() { speedTable(); }
    void scoringRulesAsFunctions()
    {
        QFETCH(int, speed);
        QFETCH(int, points);
        QFETCH(int, next);
        QCOMPARE(typing::pointsForSpeed(speed), points);
        QCOMPARE(typing::nextSpeed(speed), next);
        QCOMPARE(typing::matchTint(255, 255, 255, speed), QColor(255, 255 - speed, 255 - speed));
    }

    // The rows open at their design size (the load step turns their auto-size off) and sit in the
    // playfield. The playfield is as wide as the window's outer width, which takes in the frame
    // of the window system: its own test checks that.
    void typingLayoutFollowsItsTable_data() { addLayoutRows(tables::RODED, {"Picture1"}); }
    void typingLayoutFollowsItsTable()
    {
        Game g;
        checkLayoutRow(kControls, g.w);
    }

    void tabWalksTheFocusOrderInEachState_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("waiting") << false;
        QTest::newRow("playing") << true;
    }
    void tabWalksTheFocusOrderInEachState()
    {
        QFETCH(bool, playing);
        Game g;
        if (playing)
            g.start();
        QCOMPARE(focusWalkNames(g.w, kFocusable, true), QString("Picture1 Text1"));
        QCOMPARE(focusWalkNames(g.w, kFocusable, false), QString("Picture1 Text1"));
    }

    void labelsBelowThePlayfieldLeaveItsEdgeWhole()
    {
        Game g;
        g.start();
        letWindowDraw(&g.w);
        const QImage client = g.w.centralWidget()->grab().toImage();
        // The playfield's last row of pixels, which Label4, hp and Label2 overlap.
        const int edge = g.w.Picture1.widget()->geometry().bottom();
        QVERIFY(g.w.Label4.widget()->geometry().top() <= edge);
        const QRgb free = client.pixel(500, edge);
        for (const Label* label : {&g.w.Label4, &g.w.hp, &g.w.Label2}) {
            const QRect r = label->widget()->geometry();
            for (int x = r.left() + 2; x < r.right() - 2; x += 3)
                QCOMPARE(QColor(client.pixel(x, edge)), QColor(free));
        }
    }

    void playfieldIsGreyAndSpansTheWindow()
    {
        Game g;
        QCOMPARE(g.w.Picture1.backColor(), QColor(192, 192, 192));
        QCOMPARE(g.w.Picture1.height(), 3615);
        QCOMPARE(g.w.Picture1.widget()->geometry(), toPixels({0, 0, g.endLine(), 3615}));
        QCOMPARE(g.w.hp.foreColor(), QColor(255, 255, 0));
        QCOMPARE(g.w.Label2.foreColor(), QColor(0, 0, 255));
        QCOMPARE(g.w.Label2.caption(), QString("すこあ"));
        QCOMPARE(g.w.Label4.caption(), QString("Hp"));
        QVERIFY(g.w.Label3.widget()->property("alignment").value<Qt::Alignment>() & Qt::AlignRight);
    }
};

FORMKIT_TEST_MAIN(TypingTest)
#include "test_typing.moc"
