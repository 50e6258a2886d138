// SPDX-License-Identifier: MIT
// dozi played through its window: clicks as a player makes them, time from the
// manual clock, and the draws fixed where a test needs to know the place.
#include "swatterrules.h"
#include "swatterwindow.h"
#include "testing/gametest.h"
#include "windowtables.h"

#include <QLabel>
#include <cmath>
#include <optional>
#include <set>

using namespace formkit;
using namespace formkit::testing;
using swatter::SwatterWindow;


namespace {
constexpr int kGame = 30000;
// The largest draw below 1.
const float kAlmostOne = std::nextafter(1.0f, 0.0f);

struct Game : GameFixture<SwatterWindow> {
    std::vector<Label*> targets() { return {&w.Label1, &w.Label2, &w.Label3}; }
    int shownTargets()
    {
        int shown = 0;
        for (Label* t : targets())
            shown += t->visible() ? 1 : 0;
        return shown;
    }
    // Starts a game with the first jumps of bee, fly and mosquito well apart, inside the field.
    void startApart()
    {
        rt.services.queueDraws({0.1f, 0.1f, 0.4f, 0.4f, 0.7f, 0.7f});
        click(w.Command1);
    }
    // Where a player would click the target: on a part the playfield shows and no
    // later target covers, in the target's own pixels. Nothing when none is seen.
    std::optional<QPoint> seenPoint(Label& target)
    {
        if (!target.visible())
            return std::nullopt;
        return testing::seenPoint(target, {&w.Label1, &w.Label2, &w.Label3});
    }
    bool swat(Label& target)
    {
        const auto point = seenPoint(target);
        if (point)
            clickAt(target.widget(), *point);
        return point.has_value();
    }
    // A whole game in which the player hits each target at its appearances until it
    // has been hit the given number of times.
    void playGame(int flies, int mosquitoes, int bees)
    {
        click(w.Command1);
        int left[] = {flies, mosquitoes, bees};
        for (int t = 0; t < kGame; t += 200) {
            rt.clock.advance(200);
            for (int k = 0; k < 3; ++k)
                if (left[k] > 0 && swat(*targets()[k]))
                    --left[k];
        }
    }
};

#define CONTROL(member) FORMKIT_CONTROL(SwatterWindow, member)

// The controls that can take the focus.
const ControlIn<SwatterWindow> kFocusable[] = {CONTROL(Picture1), CONTROL(Command1)};

// Every control by its table name; the table itself, with its fonts, is the one
// the desktop checks hold (tests/desktop/tables.py).
const ControlIn<SwatterWindow> kControls[] = {CONTROL(Command1), CONTROL(Picture1), CONTROL(Label1), CONTROL(Label2),
                                              CONTROL(Label3),   CONTROL(Label5),   CONTROL(Label4), CONTROL(Label7),
                                              CONTROL(Label6),   CONTROL(Label8),   CONTROL(Label9)};
}  // namespace

class SwatterTest : public QObject {
    Q_OBJECT
private slots:
    // The status key says the time left and the score during a game, and between games
    // that スタート is awaited, with the last score and the best.
    void statusKeySaysTheTimeAndTheScore()
    {
        Game g;
        const auto status = [&g] {
            g.rt.services.takeAnnouncements();
            pressKey(g.w, Qt::Key(kStatusKey));
            return g.rt.services.takeAnnouncements();
        };
        QCOMPARE(status(), QStringList{"スタート まち、とくてん 0、ハイスコア 0"});
        g.startApart();
        g.rt.clock.advance(4000);
        QVERIFY(g.swat(g.w.Label3));
        QCOMPARE(status(), QStringList{"のこり 26 びょう、とくてん 500"});
        g.w.Picture1.widget()->setFocus(Qt::TabFocusReason);
        QCOMPARE(status(), QStringList{"のこり 26 びょう、とくてん 500"});
        g.rt.clock.advance(kGame);
        QCOMPARE(status(), QStringList{"スタート まち、とくてん 500、ハイスコア 500"});
    }

    void tabWalksTheFocusOrderInEachState_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("walk");
        // The playfield has the focus as the window opens; a click on スタート takes it there.
        QTest::newRow("before a game") << false << "Command1 Picture1";
        QTest::newRow("during a game") << true << "Picture1 Command1";
    }
    void tabWalksTheFocusOrderInEachState()
    {
        QFETCH(bool, playing);
        QFETCH(QString, walk);
        Game g;
        if (playing)
            g.startApart();
        for (bool forward : {true, false})
            QCOMPARE(focusWalkNames(g.w, kFocusable, forward), walk);
    }

    // Between games at opening: nothing shown, nothing running, the playfield inert.
    void windowOpensBetweenGames()
    {
        Game g;
        QCOMPARE(g.shownTargets(), 0);
        QCOMPARE(g.w.Label6.caption(), QString("00"));
        QCOMPARE(g.w.Label4.caption(), QString("0"));
        QCOMPARE(g.w.Label9.caption(), QString("0"));
        QCOMPARE(g.w.phase(), swatter::Phase::Waiting);
        QCOMPARE(g.rt.clock.running(), 0);
        QCOMPARE(g.w.focusWidget(), g.w.Picture1.widget());
        click(g.w.Picture1);
        clickAt(g.w.Label1.widget(), g.w.Label1.widget()->rect().center());  // where the hidden fly sits
        g.rt.clock.advance(5000);
        QCOMPARE(g.shownTargets(), 0);
        QCOMPARE(g.w.Label4.caption(), QString("0"));
        QCOMPARE(g.w.Label6.caption(), QString("00"));
        QCOMPARE(g.rt.services.beeps, 0);
        QCOMPARE(g.rt.clock.ticks(), 0);
    }

    // The start shows 30 and 0; each target shows up at the first tick of its own timer.
    void startShowsEachTargetAtItsFirstTick_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("interval");
        QTest::newRow("bee") << 2 << 800;
        QTest::newRow("fly") << 0 << 1000;
        QTest::newRow("mosquito") << 1 << 1200;
    }
    void startShowsEachTargetAtItsFirstTick()
    {
        QFETCH(int, index);
        QFETCH(int, interval);
        Game g;
        click(g.w.Command1);
        QCOMPARE(g.w.phase(), swatter::Phase::Playing);
        QCOMPARE(g.w.Label6.caption(), QString("30"));
        QCOMPARE(g.w.Label4.caption(), QString("0"));
        QCOMPARE(g.rt.clock.running(), 4);
        Label& target = *g.targets()[index];
        g.rt.clock.advance(interval - 1);
        QVERIFY(!target.visible());
        g.rt.clock.advance(1);
        QVERIFY(target.visible() && target.enabled());
        QCOMPARE(g.w.Label6.caption(), interval < 1000 ? QString("30") : QString("29"));
    }

    // A start while the countdown runs touches nothing: time, score, places, timing.
    void secondStartDuringAGameChangesNothing()
    {
        Game g;
        g.startApart();
        g.rt.clock.advance(1000);
        QVERIFY(g.swat(g.w.Label3));
        g.rt.clock.advance(500);
        const auto places = [&] {
            std::vector<std::tuple<bool, int, int>> all;
            for (Label* t : g.targets())
                all.emplace_back(t->visible(), t->left(), t->top());
            return all;
        };
        const auto before = places();
        const int reseeds = g.rt.services.reseeds;
        click(g.w.Command1);
        QCOMPARE(g.w.Label6.caption(), QString("29"));
        QCOMPARE(g.w.Label4.caption(), QString("500"));
        QVERIFY(places() == before);
        QCOMPARE(g.rt.services.reseeds, reseeds);
        g.rt.clock.advance(500);  // 2000 ms since the first start
        QCOMPARE(g.w.Label6.caption(), QString("28"));
    }

    // A hit beeps once, scores the target's points, and the target is gone until its next tick.
    void hitScoresOnceAndTheTargetVanishesUntilItsNextTick_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("score");
        QTest::newRow("fly") << 0 << 1000 << "400";
        QTest::newRow("mosquito") << 1 << 1200 << "300";
        QTest::newRow("bee") << 2 << 800 << "500";
    }
    void hitScoresOnceAndTheTargetVanishesUntilItsNextTick()
    {
        QFETCH(int, index);
        QFETCH(int, interval);
        QFETCH(QString, score);
        Game g;
        g.startApart();
        Label& target = *g.targets()[index];
        g.rt.clock.advance(interval);
        const auto point = g.seenPoint(target);
        QVERIFY(point);
        const Rect place = target.rect();
        clickAt(target.widget(), *point);
        QCOMPARE(g.w.Label4.caption(), score);
        QCOMPARE(g.rt.services.beeps, 1);
        QVERIFY(!target.visible() && !target.enabled());
        clickAt(target.widget(), *point);  // where it was: the playfield now
        QCOMPARE(g.w.Label4.caption(), score);
        QCOMPARE(g.rt.services.beeps, 1);
        g.rt.clock.advance(interval - 1);
        QVERIFY(!target.visible());
        g.rt.clock.advance(1);
        QVERIFY(target.visible() && target.enabled());
        QVERIFY(target.left() != place.left || target.top() != place.top);
    }

    // A key pressed while its target is away misses: that key swats nothing until the
    // target has jumped twice, so the appearance after the miss is lost to the keys.
    void aKeyPressedOnAnAbsentTargetMissesItsNextAppearance()
    {
        Game g;
        g.startApart();
        g.rt.clock.advance(800);  // the bee shows
        pressKey(g.w, Qt::Key_3);
        QCOMPARE(g.w.Label4.caption(), QString("500"));
        pressKey(g.w, Qt::Key_3);  // the bee is away: a miss
        QCOMPARE(g.w.deadJumps()[2], std::int16_t(2));
        g.rt.clock.advance(800);  // it shows again, and the key is still dead
        QVERIFY(g.w.Label3.visible());
        pressKey(g.w, Qt::Key_3);
        QCOMPARE(g.w.Label4.caption(), QString("500"));
        QVERIFY(g.w.Label3.visible());
        // A click still swats it; the key swats again after the next jump.
        QVERIFY(g.swat(g.w.Label3));
        QCOMPARE(g.w.Label4.caption(), QString("1000"));
        g.rt.clock.advance(800);
        pressKey(g.w, Qt::Key_3);
        QCOMPARE(g.w.Label4.caption(), QString("1500"));
        // The other keys were never pressed: the fly's key swats at once.
        QCOMPARE(g.w.deadJumps()[0], std::int16_t(0));
        pressKey(g.w, Qt::Key_1);
        QCOMPARE(g.w.Label4.caption(), QString("1900"));
        // A new game forgets the misses of the last.
        pressKey(g.w, Qt::Key_1);
        QCOMPARE(g.w.deadJumps()[0], std::int16_t(2));
        g.rt.clock.advance(kGame);
        click(g.w.Command1);
        QCOMPARE(g.w.deadJumps()[0], std::int16_t(0));
    }

    // Three players of the same game (the same draws): one who presses 1, 2, 3 in
    // turn every 0.1 s without listening, and two who react 300 ms after they hear a
    // target appear, one with its key and one with a click on it.
    void blindKeysScoreClearlyLessThanKeysOnHearing()
    {
        enum class Player { Masher, KeysOnHearing, ClicksOnHearing };
        // The score of the whole game; -1 if the game was still on at the end.
        const auto play = [](Player player) -> int {
            Game g;
            click(g.w.Command1);
            const std::vector<Label*> targets = g.targets();
            bool shown[3] = {};
            std::int64_t reactAt[3] = {-1, -1, -1};
            for (int now = 10; now <= kGame; now += 10) {
                g.rt.clock.advance(10);
                for (int k = 0; k < 3; ++k) {
                    if (targets[k]->visible() && !shown[k])
                        reactAt[k] = now + 300;  // it has just been said
                    shown[k] = targets[k]->visible();
                }
                if (player == Player::Masher) {
                    if (now % 100 == 0)
                        pressKey(g.w, Qt::Key(Qt::Key_1 + (now / 100) % 3));
                    continue;
                }
                for (int k = 0; k < 3; ++k) {
                    if (reactAt[k] != now)
                        continue;
                    reactAt[k] = -1;
                    if (player == Player::KeysOnHearing)
                        pressKey(g.w, Qt::Key(Qt::Key_1 + k));
                    else
                        g.swat(*targets[k]);
                    shown[k] = targets[k]->visible();
                }
            }
            return g.w.phase() == swatter::Phase::Waiting ? int(g.w.Label4.number()) : -1;
        };
        const int masher = play(Player::Masher);
        const int keys = play(Player::KeysOnHearing);
        const int clicks = play(Player::ClicksOnHearing);
        qInfo("masher %d, keys on hearing %d, clicks on hearing %d", masher, keys, clicks);
        QVERIFY(masher >= 0 && keys > 0);
        QVERIFY2(masher * 10 <= keys * 6, qPrintable(QStringLiteral("masher %1, keys on hearing %2").arg(masher).arg(keys)));
        // A click finds no target that another covers whole; otherwise keys and clicks are alike.
        QVERIFY(clicks <= keys);
        QVERIFY2(clicks * 10 >= keys * 9, qPrintable(QStringLiteral("clicks %1, keys %2").arg(clicks).arg(keys)));
    }

    // One reseed and two draws per jump; left and top come from the draws as given.
    void jumpPlacesTheTargetFromTheDraws_data()
    {
        QTest::addColumn<float>("r1");
        QTest::addColumn<float>("r2");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("r = 0") << 0.0f << 0.0f << 1 << 1;
        QTest::newRow("r just below 1") << kAlmostOne << kAlmostOne << 5400 << 3500;
        QTest::newRow("left from r1, top from r2") << 0.0f << kAlmostOne << 1 << 3500;
    }
    void jumpPlacesTheTargetFromTheDraws()
    {
        QFETCH(float, r1);
        QFETCH(float, r2);
        QFETCH(int, left);
        QFETCH(int, top);
        Game g;
        g.rt.services.queueDraws({r1, r2});
        click(g.w.Command1);
        g.rt.clock.advance(800);  // the bee's first jump, the first of all
        QCOMPARE(g.rt.services.reseeds, 1);
        QVERIFY(g.rt.services.queued.empty());
        QCOMPARE(g.w.Label3.left(), left);
        QCOMPARE(g.w.Label3.top(), top);
        QCOMPARE(g.w.Label3.widget()->pos(), toPixels({left, top, 0, 0}).topLeft());
    }

    // A target in the far corner shows only in part; only that part takes a click.
    void targetAtTheEdgeIsClippedAndOnlyItsShownPartTakesAClick()
    {
        Game g;
        g.rt.services.queueDraws({kAlmostOne, kAlmostOne});
        click(g.w.Command1);
        g.rt.clock.advance(800);
        QWidget* bee = g.w.Label3.widget();
        const QRect field = bee->parentWidget()->rect();
        const QRect shown = bee->geometry() & field;
        QVERIFY(!shown.isEmpty() && shown != bee->geometry());
        clickAt(bee, bee->mapFrom(bee->parentWidget(), field.bottomRight() + QPoint(4, 4)));
        QCOMPARE(g.w.Label4.caption(), QString("0"));
        QCOMPARE(g.rt.services.beeps, 0);
        clickAt(bee, bee->mapFrom(bee->parentWidget(), shown.center()));
        QCOMPARE(g.w.Label4.caption(), QString("500"));
        QCOMPARE(g.rt.services.beeps, 1);
    }

    // Thirty countdown ticks, then the end: time 0, targets gone, timers stopped, score kept.
    void gameEndsAfterTheThirtiethCountdownTick()
    {
        Game g;
        g.startApart();
        g.rt.clock.advance(800);
        QVERIFY(g.swat(g.w.Label3));
        g.rt.clock.advance(200);
        for (int k = 1; k < 30; ++k) {
            QCOMPARE(g.w.Label6.caption(), QString::number(30 - k));
            g.rt.clock.advance(1000);
        }
        QCOMPARE(g.rt.clock.now(), qint64(30000));
        QCOMPARE(g.w.Label6.caption(), QString("0"));
        QCOMPARE(g.w.phase(), swatter::Phase::Waiting);
        QCOMPARE(g.shownTargets(), 0);
        QCOMPARE(g.rt.clock.running(), 0);
        QVERIFY(!g.w.Timer1.enabled() && !g.w.Timer2.enabled() && !g.w.Timer3.enabled() && !g.w.Timer4.enabled());
        for (Label* t : g.targets())
            QVERIFY(!t->enabled());
        QCOMPARE(g.w.Label4.caption(), QString("500"));
        const qint64 ticks = g.rt.clock.ticks();
        g.rt.clock.advance(10000);
        QCOMPARE(g.rt.clock.ticks(), ticks);
        QCOMPARE(g.shownTargets(), 0);
        QCOMPARE(g.w.Label6.caption(), QString("0"));
    }

    // A target the end hides takes no click, even where it was shown the moment before.
    void targetHiddenByTheEndTakesNoClick()
    {
        Game g;
        click(g.w.Command1);
        g.rt.clock.advance(kGame - 1);
        const auto point = g.seenPoint(g.w.Label3);  // the bee jumped at 29600
        QVERIFY(point);
        g.rt.clock.advance(1);
        clickAt(g.w.Label3.widget(), *point);
        QCOMPARE(g.w.Label4.caption(), QString("0"));
        QCOMPARE(g.rt.services.beeps, 0);
    }

    // The best after two real games: the higher score as a number; a new start keeps it.
    void bestScoreKeepsTheHigherNumber_data()
    {
        QTest::addColumn<QList<int>>("first");  // flies, mosquitoes, bees hit
        QTest::addColumn<QList<int>>("second");
        QTest::addColumn<QString>("firstScore");
        QTest::addColumn<QString>("secondScore");
        QTest::addColumn<QString>("best");
        const QList<int> none{0, 0, 0}, s1200{1, 1, 1}, s900{1, 0, 1}, s300{0, 1, 0}, s12000{0, 0, 24};
        // clang-format off
        QTest::newRow("0 then 1200") << none << s1200 << "0" << "1200" << "1200";
        QTest::newRow("900 then 1200") << s900 << s1200 << "900" << "1200" << "1200";
        QTest::newRow("1200 then 300") << s1200 << s300 << "1200" << "300" << "1200";
        QTest::newRow("1200 then 0") << s1200 << none << "1200" << "0" << "1200";
        QTest::newRow("1200 then 12000") << s1200 << s12000 << "1200" << "12000" << "12000";
        QTest::newRow("1200 then 1200") << s1200 << s1200 << "1200" << "1200" << "1200";
        // clang-format on
    }
    void bestScoreKeepsTheHigherNumber()
    {
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        QFETCH(QString, firstScore);
        QFETCH(QString, secondScore);
        QFETCH(QString, best);
        Game g;
        g.playGame(first[0], first[1], first[2]);
        QCOMPARE(g.w.Label4.caption(), firstScore);
        QCOMPARE(g.w.Label9.caption(), firstScore);  // the opening best is 0
        g.playGame(second[0], second[1], second[2]);
        QCOMPARE(g.w.Label4.caption(), secondScore);
        QCOMPARE(g.w.Label9.caption(), best);
        click(g.w.Command1);
        QCOMPARE(g.w.Label6.caption(), QString("30"));
        QCOMPARE(g.w.Label4.caption(), QString("0"));
        QCOMPARE(g.w.Label9.caption(), best);
    }

    void bestAfterGameComparesNumbers_data()
    {
        QTest::addColumn<QString>("best");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("after");
        // clang-format off
        QTest::newRow("0/1200") << "0" << "1200" << "1200";
        QTest::newRow("900/1200: more digits is more") << "900" << "1200" << "1200";
        QTest::newRow("1200/300: fewer digits is less") << "1200" << "300" << "1200";
        QTest::newRow("1200/0") << "1200" << "0" << "1200";
        QTest::newRow("1200/12000") << "1200" << "12000" << "12000";
        QTest::newRow("1200/1200") << "1200" << "1200" << "1200";
        QTest::newRow("0/0") << "0" << "0" << "0";
        // clang-format on
    }
    void bestAfterGameComparesNumbers()
    {
        QFETCH(QString, best);
        QFETCH(QString, score);
        QFETCH(QString, after);
        QCOMPARE(swatter::bestAfterGame(best, score), after);
    }

    void jumpOffsetCutsTowardsMinusInfinityInDouble_data()
    {
        QTest::addColumn<float>("r");
        QTest::addColumn<int>("span");
        QTest::addColumn<int>("offset");
        QTest::newRow("0") << 0.0f << 5400 << 1;
        QTest::newRow("just below 1, across") << kAlmostOne << 5400 << 5400;
        QTest::newRow("just below 1, down") << kAlmostOne << 3500 << 3500;
        QTest::newRow("one half") << 0.5f << 5400 << 2701;
        // Just below 157/5400: in float the product would round up to 157 and give 158.
        QTest::newRow("just below 157/5400") << 487782.0f / 16777216.0f << 5400 << 157;
        QTest::newRow("just below 50/3500") << 244468.0f / 16777216.0f << 3500 << 51;
    }
    void jumpOffsetCutsTowardsMinusInfinityInDouble()
    {
        QFETCH(float, r);
        QFETCH(int, span);
        QFETCH(int, offset);
        QCOMPARE(int(swatter::jumpOffset(r, span)), offset);
    }

    // Targets that jump in the same instant reseed twice at once and still land apart.
    void reseedsInTheSameInstantGiveDifferentDraws()
    {
        QtServices services;
        std::set<std::pair<int, int>> places;
        for (int k = 0; k < 100; ++k) {
            services.randomize();
            const float r1 = services.rnd();
            const float r2 = services.rnd();
            const swatter::Place p = swatter::jumpPlace(r1, r2);
            places.emplace(p.left, p.top);
        }
        QVERIFY2(places.size() >= 99, qPrintable(QString::number(places.size())));
    }

    void windowLooksAsItsTable()
    {
        Game g;
        QCOMPARE(g.w.windowTitle(), QString("dud"));
        QCOMPARE(g.w.centralWidget()->size(), QSize(446, 374));
        QVERIFY(!(g.w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(g.w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(g.w.cursor().shape(), Qt::CrossCursor);
        QCOMPARE(g.w.controlFont().pixelSize(), 16);
        QCOMPARE(g.w.Command1.caption(), QString("スタート"));
        QCOMPARE(g.w.Label7.caption(), QString::fromUtf16(u"\uFF34\uFF49\uFF4D\uFF45"));
        QCOMPARE(g.w.Label8.caption(), QString("ハイスコア"));
        QCOMPARE(g.w.Label5.caption(), QString("点"));
        QCOMPARE(g.w.Picture1.backColor(), rgb(192, 192, 192));
        const std::tuple<Label*, QString, QColor> targets[] = {{&g.w.Label1, "蝿", rgb(0, 0, 128)},
                                                               {&g.w.Label2, "蚊", rgb(128, 0, 0)},
                                                               {&g.w.Label3, "蜂", rgb(128, 128, 0)}};
        for (const auto& [label, caption, colour] : targets) {
            QCOMPARE(label->caption(), caption);
            QCOMPARE(label->foreColor(), colour);
            // On a tile of the face colour, not the playfield's grey.
            QCOMPARE(label->backColor(), faceColour());
            QVERIFY(label->backColor() != g.w.Picture1.backColor());
            QCOMPARE(label->widget()->cursor().shape(), Qt::SizeAllCursor);
            QCOMPARE(label->widget()->parentWidget(), g.w.Picture1.inner());
            QVERIFY(QFontMetricsF(label->widget()->font()).inFont(caption[0]));
        }
        for (Label* number : {&g.w.Label4, &g.w.Label9}) {
            QCOMPARE(number->backColor(), rgb(255, 255, 255));
            QVERIFY(static_cast<QLabel*>(number->widget())->alignment() & Qt::AlignRight);
        }
        QCOMPARE(g.w.Label6.backColor(), rgb(255, 255, 255));
        // Every time the box shows fits it whole.
        const QFontMetricsF time(g.w.Label6.widget()->font());
        for (int t = 0; t <= 30; ++t)
            QVERIFY2(time.horizontalAdvance(numberText(t)) <= g.w.Label6.widget()->width(), qPrintable(numberText(t)));
        QVERIFY(time.horizontalAdvance("00") <= g.w.Label6.widget()->width());
        // Tab goes from the playfield to the start button and back.
        QTest::keyClick(g.w.focusWidget(), Qt::Key_Tab);
        QCOMPARE(g.w.focusWidget(), g.w.Command1.widget());
        QTest::keyClick(g.w.focusWidget(), Qt::Key_Tab);
        QCOMPARE(g.w.focusWidget(), g.w.Picture1.widget());
    }

    void swatterLayoutFollowsItsTable_data() { addLayoutRows(tables::DOZI); }
    void swatterLayoutFollowsItsTable()
    {
        Game g;
        checkLayoutRow(kControls, g.w);
    }
};

FORMKIT_TEST_MAIN(SwatterTest)
#include "test_swatter.moc"
