// SPDX-License-Identifier: MIT
// Pelkora played through its window: clicks as a player makes them, reels
// driven by the manual clock.
#include "slotrules.h"
#include "slotwindow.h"
#include "testing/gametest.h"
#include "windowtables.h"

#include <QMenuBar>

using namespace formkit;
using namespace formkit::testing;
using slot::PaytableWindow;
using slot::SlotWindow;


namespace {
constexpr int kTick = 65;

struct Game : GameFixture<SlotWindow> {
    QString reels() const { return w.Label1.caption() + w.Label2.caption() + w.Label3.caption(); }
    std::vector<const OptionButton*> shownOptions() const
    {
        std::vector<const OptionButton*> shown;
        for (const OptionButton* o : {&w.Option1, &w.Option2, &w.Option3, &w.Option4, &w.Option5})
            if (o->visible())
                shown.push_back(o);
        return shown;
    }
    // Stops reel n after it has made the given number of steps.
    void stopAfter(CommandButton& stop, int steps)
    {
        rt.clock.advance(steps * kTick);
        click(stop);
    }
    // A whole spin that lands on the given digits: each reel makes one full round
    // and then the steps to its digit before its stop button is clicked.
    void spinTo(int d1, int d2, int d3)
    {
        const auto stepsTo = [](const Label& reel, int digit) {
            return 9 + ((digit - int(reel.number())) % 9 + 9) % 9;
        };
        click(w.Command4);
        stopAfter(w.Command1, stepsTo(w.Label1, d1));
        stopAfter(w.Command2, stepsTo(w.Label2, d2));
        stopAfter(w.Command3, stepsTo(w.Label3, d3));
    }
};

#define CONTROL(member) FORMKIT_CONTROL(SlotWindow, member)

// The controls that can take the focus.
const ControlIn<SlotWindow> kFocusable[] = {CONTROL(Command1), CONTROL(Command2), CONTROL(Command3),
                                            CONTROL(Command4), CONTROL(Option1),  CONTROL(Option2),
                                            CONTROL(Option3),  CONTROL(Option4),  CONTROL(Option5)};

// Every control by its table name; the tables themselves are the ones the
// desktop checks hold (tests/desktop/tables.py).
const ControlIn<SlotWindow> kControls[] = {
    CONTROL(Label1),  CONTROL(Label2),  CONTROL(Label3),  CONTROL(Command1), CONTROL(Command2), CONTROL(Command3),
    CONTROL(Command4), CONTROL(Frame1), CONTROL(Option1), CONTROL(Option2),  CONTROL(Option3),  CONTROL(Option4),
    CONTROL(Option5), CONTROL(Label7),  CONTROL(Label5),  CONTROL(Label6),   CONTROL(Label4)};
const ControlIn<PaytableWindow> kPaytableControls[] = {
    FORMKIT_CONTROL(PaytableWindow, Label1), FORMKIT_CONTROL(PaytableWindow, Label2),
    FORMKIT_CONTROL(PaytableWindow, Label3), FORMKIT_CONTROL(PaytableWindow, Label4)};
}  // namespace

class SlotTest : public QObject {
    Q_OBJECT
private slots:
    void everyDigitStandsClearOfItsReelsBorders_data()
    {
        QTest::addColumn<int>("digit");
        for (int d = 1; d <= 9; ++d)
            QTest::newRow(qPrintable(QString::number(d))) << d;
    }
    void everyDigitStandsClearOfItsReelsBorders()
    {
        QFETCH(int, digit);
        Game g;
        g.spinTo(digit, digit, digit);
        QCOMPARE(g.reels(), QString(3, QChar('0' + digit)));
        // Inside the one-pixel border, two pixels (scaled) of white on every side.
        for (const Label* reel : {&g.w.Label1, &g.w.Label2, &g.w.Label3}) {
            const QImage image = reel->widget()->grab().toImage();
            const int scale = int(image.devicePixelRatio());
            const int border = scale, clear = 2 * scale;
            int inked = 0;
            for (int y = border; y < image.height() - border; ++y)
                for (int x = border; x < image.width() - border; ++x) {
                    const bool white = image.pixelColor(x, y) == rgb(255, 255, 255);
                    inked += !white;
                    const bool nearEdge = x < border + clear || x >= image.width() - border - clear ||
                                          y < border + clear || y >= image.height() - border - clear;
                    QVERIFY2(
                        white || !nearEdge,
                        qPrintable(
                            QString("ink at %1,%2 of %3 x %4").arg(x).arg(y).arg(image.width()).arg(image.height())));
                }
            QVERIFY(inked > 0);
        }
    }

    // The reels' stretch is foretold for the face the game ships with, so that no other
    // face is loaded to look for it: the search must still find the same.
    void reelStretchForetoldForTheShippedFaceIsTheOneTheSearchFinds()
    {
        if (QFont::substitute(kGothicFace).compare(QLatin1String("IPAPGothic"), Qt::CaseInsensitive) != 0)
            QSKIP("the gothic is not IPAPGothic here: the reels' stretch is searched for");
        QCOMPARE(slot::reelFont().stretch, slot::reelFont(true).stretch);
        QVERIFY(slot::reelFont().stretch < 100);
    }

    void returnOnTheFocusedStartButtonStartsTheReels()
    {
        Game g;
        QCOMPARE(g.w.focusWidget(), g.w.Command4.widget());
        pressKey(g.w, Qt::Key_Return);
        QVERIFY(g.w.Command1.visible());
        QCOMPARE(g.w.Label4.caption(), QString("95"));
        // Once more during the spin: nothing starts, and the player hears why.
        g.rt.services.takeAnnouncements();
        pressKey(g.w, Qt::Key_Return);
        QCOMPARE(g.w.Label4.caption(), QString("95"));
        QCOMPARE(g.rt.services.takeAnnouncements(), QStringList{slot::reelsTurningPhrase()});
    }

    void eachStopHandsTheFocusToTheNextStop()
    {
        Game g;
        pressKey(g.w, Qt::Key_Return);
        pressKey(g.w, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(g.w.focusWidget(), g.w.Command1.widget());
        // Each stop hides its own button and shows the next: the focus goes with the play,
        // and after the third back to スタート.
        CommandButton* const next[] = {&g.w.Command2, &g.w.Command3, &g.w.Command4};
        for (CommandButton* button : next) {
            g.rt.clock.advance(5 * kTick);
            pressKey(g.w, Qt::Key_Return);
            QCOMPARE(g.w.focusWidget(), button->widget());
        }
        QCOMPARE(g.w.phase(), slot::Phase::Ready);
        // A click on a stop button with the mouse hands the focus on the same way.
        click(g.w.Command4);
        click(g.w.Command1);
        QCOMPARE(g.w.focusWidget(), g.w.Command2.widget());
    }

    void statusKeySaysTheMoneyTheBetThePayoutAndWhatComesNext_data()
    {
        QTest::addColumn<int>("steps");  // 1: スタート clicked, 2 to 4: a stop button after it
        QTest::addColumn<QString>("said");
        // clang-format off
        QTest::newRow("opening") << 0 << "しょじきん 100、かけきん 5、しはらい 0、つぎは スタート";
        QTest::newRow("spinning") << 1 << "しょじきん 95、かけきん 5、しはらい 0、つぎは ひだりの リール";
        QTest::newRow("first reel stopped") << 2 << "しょじきん 95、かけきん 5、しはらい 0、つぎは まんなかの リール";
        QTest::newRow("second reel stopped") << 3 << "しょじきん 95、かけきん 5、しはらい 0、つぎは みぎの リール";
        QTest::newRow("4 4 4 paid") << 4 << "しょじきん 95、かけきん 5、しはらい 250、つぎは スタート";
        // clang-format on
    }
    void statusKeySaysTheMoneyTheBetThePayoutAndWhatComesNext()
    {
        QFETCH(int, steps);
        QFETCH(QString, said);
        Game g;
        if (steps == 4) {
            g.spinTo(4, 4, 4);
        } else {
            CommandButton* const buttons[] = {&g.w.Command4, &g.w.Command1, &g.w.Command2};
            for (int i = 0; i < steps; ++i)
                click(*buttons[i]);
        }
        const QString reels = g.reels();
        g.rt.services.takeAnnouncements();
        pressKey(g.w, Qt::Key(kStatusKey));
        QCOMPARE(g.rt.services.announcements, (std::vector<Announcement>{{said, Urgency::Urgent}}));
        QCOMPARE(g.reels(), reels);  // nothing else happens
    }

    void tabWalksTheFocusOrderInEachState_data()
    {
        QTest::addColumn<int>("bet");  // the option clicked before anything else
        QTest::addColumn<int>("steps");  // 1: スタート clicked, 2 to 4: a stop button after it
        QTest::addColumn<QString>("walk");
        QTest::newRow("opening") << 5 << 0 << "Option5 Command4";
        QTest::newRow("bet 2 chosen") << 2 << 0 << "Command4 Option2";
        QTest::newRow("spinning") << 5 << 1 << "Option5 Command1 Command4";
        QTest::newRow("spinning at bet 2") << 2 << 1 << "Option2 Command1 Command4";
        // A stop hands the focus to the next stop button: the walk starts there.
        QTest::newRow("first reel stopped") << 5 << 2 << "Command4 Option5 Command2";
        QTest::newRow("second reel stopped") << 5 << 3 << "Command4 Option5 Command3";
        QTest::newRow("all stopped") << 3 << 4 << "Option3 Command4";
    }
    void tabWalksTheFocusOrderInEachState()
    {
        QFETCH(int, bet);
        QFETCH(int, steps);
        QFETCH(QString, walk);
        Game g;
        if (bet != 5)
            click(kFocusable[3 + bet].of(g.w));
        CommandButton* const buttons[] = {&g.w.Command4, &g.w.Command1, &g.w.Command2, &g.w.Command3};
        for (int i = 0; i < steps; ++i)
            click(*buttons[i]);
        const QString forward = focusWalkNames(g.w, kFocusable, true);
        QCOMPARE(forward, walk);
        // Shift+Tab walks the same stops the other way round.
        QStringList stops = forward.split(' ');
        QStringList back(stops.crbegin() + 1, stops.crend());
        back << stops.last();
        QCOMPARE(focusWalkNames(g.w, kFocusable, false), back.join(' '));
    }

    void windowOpensReadyWithReelsOneTwoThree()
    {
        Game g;
        QCOMPARE(g.reels(), QString("123"));
        QCOMPARE(g.w.Label4.caption(), QString("100"));
        QCOMPARE(g.w.Label5.caption(), QString("0"));
        QVERIFY(g.w.Option5.value());
        QCOMPARE(g.shownOptions().size(), std::size_t(5));
        QVERIFY(!g.w.Command1.visible() && !g.w.Command2.visible() && !g.w.Command3.visible());
        QCOMPARE(g.w.phase(), slot::Phase::Ready);
        QCOMPARE(g.w.focusWidget(), g.w.Command4.widget());
        QCOMPARE(g.rt.clock.running(), 0);
        QCOMPARE(g.w.windowTitle(), QString("スロット"));
        QCOMPARE(g.w.mnu.caption(), QString("役(click)"));
    }

    void firstStartChargesTheBetAndLocksTheChoice()
    {
        Game g;
        click(g.w.Command4);
        QCOMPARE(g.w.Label4.caption(), QString("95"));
        QCOMPARE(g.w.Label5.caption(), QString("0"));
        QCOMPARE(g.shownOptions(), std::vector<const OptionButton*>{&g.w.Option5});
        QVERIFY(g.w.Command1.visible());
        QVERIFY(g.w.Timer1.enabled() && g.w.Timer2.enabled() && g.w.Timer3.enabled());
    }

    void reelsCountUpOnceEveryTickAndWrapAfterNine()
    {
        Game g;
        click(g.w.Command4);
        g.rt.clock.advance(kTick - 1);
        QCOMPARE(g.reels(), QString("123"));
        g.rt.clock.advance(1);
        QCOMPARE(g.reels(), QString("234"));
        g.rt.clock.advance(7 * kTick);  // reel 1 at 9, reel 2 wrapped to 1
        QCOMPARE(g.reels(), QString("912"));
        g.rt.clock.advance(kTick);
        QCOMPARE(g.reels(), QString("123"));
    }

    void stopButtonsAppearOneAtATimeLeftToRight()
    {
        Game g;
        click(g.w.Command4);
        QCOMPARE(g.w.phase(), slot::Phase::Spinning3);
        g.stopAfter(g.w.Command1, 2);
        QCOMPARE(g.w.phase(), slot::Phase::Spinning2);
        QVERIFY(!g.w.Command1.visible() && g.w.Command2.visible() && !g.w.Command3.visible());
        QVERIFY(!g.w.Timer1.enabled() && g.w.Timer2.enabled());
        const QString reel1 = g.w.Label1.caption();
        g.stopAfter(g.w.Command2, 3);
        QCOMPARE(g.w.phase(), slot::Phase::Spinning1);
        QVERIFY(!g.w.Command2.visible() && g.w.Command3.visible());
        QCOMPARE(g.w.Label1.caption(), reel1);
        g.stopAfter(g.w.Command3, 4);
        QCOMPARE(g.w.phase(), slot::Phase::Ready);
        QVERIFY(!g.w.Command3.visible());
        QCOMPARE(g.rt.clock.running(), 0);
        QCOMPARE(g.shownOptions().size(), std::size_t(5));
        // Hidden stop buttons take no click.
        const QString stopped = g.reels();
        click(g.w.Command1);
        g.rt.clock.advance(10 * kTick);
        QCOMPARE(g.reels(), stopped);
    }

    void startDuringASpinChangesNothing()
    {
        Game g;
        click(g.w.Command4);
        g.stopAfter(g.w.Command1, 1);
        click(g.w.Command4);
        QCOMPARE(g.w.phase(), slot::Phase::Spinning2);
        QCOMPARE(g.w.Label4.caption(), QString("95"));
        QCOMPARE(g.shownOptions().size(), std::size_t(1));
        QVERIFY(!g.w.Timer1.enabled() && g.w.Timer2.enabled() && g.w.Timer3.enabled());
        QVERIFY(g.w.Command2.visible() && !g.w.Command1.visible());
    }

    void payoutReachesTheMoneyAtTheNextStart()
    {
        Game g;
        g.spinTo(7, 7, 7);
        QCOMPARE(g.reels(), QString("777"));
        QCOMPARE(g.w.Label5.caption(), QString("350"));
        QCOMPARE(g.w.Label4.caption(), QString("95"));
        // A change of bet after the stop leaves the payout; the start credits it, then charges.
        click(g.w.Option2);
        QCOMPARE(g.w.Label5.caption(), QString("350"));
        click(g.w.Command4);
        QCOMPARE(g.w.Label4.caption(), QString("443"));
        QCOMPARE(g.w.Label5.caption(), QString("0"));
        QCOMPARE(g.shownOptions(), std::vector<const OptionButton*>{&g.w.Option2});
    }

    void winningSpinIsCreditedBeforeTheNextBet()
    {
        Game g;
        g.spinTo(5, 5, 5);
        QCOMPARE(g.w.Label4.caption(), QString("95"));
        QCOMPARE(g.w.Label5.caption(), QString("250"));
        click(g.w.Command4);
        QCOMPARE(g.w.Label4.caption(), QString("340"));
        QCOMPARE(g.w.Label5.caption(), QString("0"));
    }

    void moneyFallsBelowZeroWithALeadingMinus()
    {
        Game g;
        for (int spin = 0; spin < 20; ++spin)
            g.spinTo(1, 3, 5);
        QCOMPARE(g.w.Label4.caption(), QString("0"));
        g.spinTo(1, 3, 5);
        QCOMPARE(g.w.Label4.caption(), QString("-5"));
        // Money 3 with bet 5 still charges: shown as -2.
        Game h;
        h.w.Label4.setCaption("3");
        click(h.w.Command4);
        QCOMPARE(h.w.Label4.caption(), QString("-2"));
    }

    void reelsPayByTheThreeRules_data()
    {
        QTest::addColumn<QString>("reels");
        QTest::addColumn<int>("bet");
        QTest::addColumn<QString>("paid");
        QTest::newRow("333 bet 2") << "333" << 2 << "100";
        QTest::newRow("777 bet 5") << "777" << 5 << "350";
        QTest::newRow("456 bet 1") << "456" << 1 << "60";
        QTest::newRow("789 bet 3") << "789" << 3 << "180";
        QTest::newRow("999 bet 4") << "999" << 4 << "200";
        QTest::newRow("123 bet 5") << "123" << 5 << "300";
        for (const char* none : {"891", "912", "654", "135", "223", "771"})
            QTest::newRow(none) << none << 5 << "0";
    }
    void reelsPayByTheThreeRules()
    {
        QFETCH(QString, reels);
        QFETCH(int, bet);
        QFETCH(QString, paid);
        Game g;
        OptionButton* options[] = {&g.w.Option1, &g.w.Option2, &g.w.Option3, &g.w.Option4, &g.w.Option5};
        click(*options[bet - 1]);
        g.spinTo(reels[0].digitValue(), reels[1].digitValue(), reels[2].digitValue());
        QCOMPARE(g.reels(), reels);
        QCOMPARE(g.w.Label5.caption(), paid);
        QCOMPARE(g.w.Label4.caption(), QString::number(100 - bet));
        QCOMPARE(g.shownOptions().size(), std::size_t(5));
    }

    void payoutRuleAsAFunction_data()
    {
        QTest::addColumn<QString>("reels");
        QTest::addColumn<int>("paid");
        QTest::newRow("sevens are not matching") << "777" << 70;
        QTest::newRow("run") << "234" << 60;
        QTest::newRow("downward run") << "321" << 0;
        QTest::newRow("wrap is no run") << "912" << 0;
        QTest::newRow("pair") << "771" << 0;
    }
    void payoutRuleAsAFunction()
    {
        QFETCH(QString, reels);
        QFETCH(int, paid);
        QCOMPARE(slot::payout(reels.mid(0, 1), reels.mid(1, 1), reels.mid(2, 1), 1), paid);
    }

    void paytableOpensOnceAndAgainAfterItIsClosed()
    {
        Game g;
        QVERIFY(g.w.paytable() == nullptr);
        g.w.mnu.action()->trigger();
        auto* first = g.w.paytable();
        QVERIFY(first && first->isVisible());
        awaitExposed(*first);
        g.w.mnu.action()->trigger();
        QCOMPARE(g.w.paytable(), first);
        QCOMPARE(g.w.findChildren<slot::PaytableWindow*>().size(), 1);
        // The reels go on while it is open.
        click(g.w.Command4);
        g.rt.clock.advance(kTick);
        QCOMPARE(g.reels(), QString("234"));
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(g.w.paytable() == nullptr);
        g.w.mnu.action()->trigger();
        QVERIFY(g.w.paytable() && g.w.paytable()->isVisible());
        QCOMPARE(g.w.paytable()->Label2.caption(), QString("スリーセブン　　×70"));
    }

    void escapeClosesThePaytableButNotTheSlot()
    {
        Game g;
        QTest::keyClick(&g.w, Qt::Key_Escape);
        QVERIFY(g.w.isVisible());
        g.w.mnu.action()->trigger();
        auto* table = g.w.paytable();
        awaitExposed(*table);
        QTest::keyClick(table, Qt::Key_Escape, Qt::ShiftModifier);
        QVERIFY(table->isVisible());
        QTest::keyClick(table, Qt::Key_Escape);
        QVERIFY(!table->isVisible());
        QVERIFY(g.w.isVisible());
    }

    void paytableCaptionsAreExact()
    {
        TestRuntime rt;
        slot::PaytableWindow p(rt.runtime());
        QCOMPARE(p.windowTitle(), QString("役"));
        QCOMPARE(p.Label1.caption(), QString::fromUtf16(u"ぞろ目\u3000\u3000\u3000 \u3000\u3000\u00d750"));
        QCOMPARE(p.Label2.caption(), QString::fromUtf16(u"スリーセブン\u3000\u3000\u00d770"));
        QCOMPARE(p.Label3.caption(), QString::fromUtf16(u"数字続き\u3000\u3000\u3000\u3000\u00d760"));
        QCOMPARE(p.Label4.caption(), QString("(小さい数から大きい数のみ)"));
    }

    void slotLayoutFollowsItsTable_data() { addLayoutRows(tables::PELKORA); }
    void slotLayoutFollowsItsTable()
    {
        Game g;
        checkLayoutRow(kControls, g.w);
    }

    void paytableLayoutFollowsItsTable_data() { addLayoutRows(tables::PELKORA_PAYTABLE); }
    void paytableLayoutFollowsItsTable()
    {
        Game g;
        g.w.mnu.action()->trigger();
        checkLayoutRow(kPaytableControls, *g.w.paytable());
    }

    void windowAndPaytableHaveTheirClientSizes()
    {
        Game g;
        const QSize client = toPixels({0, 0, tables::PELKORA.clientWidth, tables::PELKORA.clientHeight}).size();
        QCOMPARE(client, QSize(312, 317));
        QCOMPARE(g.w.centralWidget()->size(), client);
        QVERIFY(g.w.menuBar()->isVisible());
        QCOMPARE(g.w.height(), client.height() + g.w.menuBar()->height());
        g.w.mnu.action()->trigger();
        QCOMPARE(g.w.paytable()->centralWidget()->size(),
                 toPixels({0, 0, tables::PELKORA_PAYTABLE.clientWidth, tables::PELKORA_PAYTABLE.clientHeight}).size());
    }
};

FORMKIT_TEST_MAIN(SlotTest)
#include "test_slot.moc"
