// SPDX-License-Identifier: MIT
// Pelkora heard through a screen reader: what it announces, when, and nothing
// else; what the stop buttons and the paytable say of themselves.
#include "slotwindow.h"
#include "testing/accessiblenames.h"
#include "testing/gametest.h"

#include <QMenuBar>

using namespace formkit;
using namespace formkit::testing;
using slot::SlotWindow;

namespace {
constexpr int kTick = 65;

struct Game : SpeechFixture<SlotWindow> {
    // Stops a reel once it has turned round once and on to the digit.
    void stopAt(CommandButton& stop, const Label& reel, QChar digit)
    {
        rt.clock.advance((9 + ((digit.digitValue() - int(reel.number())) % 9 + 9) % 9) * kTick);
        click(stop);
    }
};
}  // namespace

class SlotSpeechTest : public QObject {
    Q_OBJECT
private slots:
    // Every control that takes the focus has a name for a screen reader to say.
    void everyControlThatTakesTheFocusHasAName()
    {
        Game g;
        QCOMPARE(unnamedFocusable(g.w), QStringList());
    }

    void eachStartAndStopIsAnnouncedOnce_data()
    {
        QTest::addColumn<QString>("reels");
        QTest::addColumn<int>("bet");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("nextMoney");
        // clang-format off
        QTest::newRow("no win") << "358" << 5 << "3、5、8、はずれ" << "90";
        QTest::newRow("equal digits") << "444" << 2 << "4、4、4、ぞろめ、しはらい 100" << "196";
        QTest::newRow("three sevens") << "777" << 5 << "7、7、7、すりーせぶん、しはらい 350" << "440";
        QTest::newRow("run") << "123" << 1 << "1、2、3、すうじつづき、しはらい 60" << "158";
        // clang-format on
    }
    // The start says the money and the bet, each stop its reel's digit, the third
    // stop all three and what they won; nothing while the reels turn, that they turn
    // for a start during the spin, and the next start's money takes in the win.
    void eachStartAndStopIsAnnouncedOnce()
    {
        QFETCH(QString, reels);
        QFETCH(int, bet);
        QFETCH(QString, result);
        QFETCH(QString, nextMoney);
        Game g;
        OptionButton* options[] = {&g.w.Option1, &g.w.Option2, &g.w.Option3, &g.w.Option4, &g.w.Option5};
        click(*options[bet - 1]);
        QCOMPARE(g.said(), QStringList());
        click(g.w.Command4);
        QCOMPARE(g.said(), QStringList{QString("しょじきん %1、かけきん %2").arg(100 - bet).arg(bet)});
        g.rt.clock.advance(20 * kTick);
        click(g.w.Command4);
        // What is said by the time the voice is free again (a click, unlike a key, does
        // not silence the reader: a phrase waits for the one before to be said).
        QCOMPARE(g.after(3000), QStringList{slot::reelsTurningPhrase()});
        g.stopAt(g.w.Command1, g.w.Label1, reels[0]);
        QCOMPARE(g.after(3000), QStringList{reels.mid(0, 1)});
        g.stopAt(g.w.Command2, g.w.Label2, reels[1]);
        QCOMPARE(g.after(3000), QStringList{reels.mid(1, 1)});
        g.stopAt(g.w.Command3, g.w.Label3, reels[2]);
        g.rt.clock.advance(3000);
        QCOMPARE(g.rt.services.announcements, (std::vector<Announcement>{{result, Urgency::Polite}}));
        g.rt.services.announcements.clear();
        g.rt.clock.advance(5000);
        QCOMPARE(g.said(), QStringList());
        click(g.w.Command4);
        QCOMPARE(g.said(), QStringList{QString("しょじきん %1、かけきん %2").arg(nextMoney).arg(bet)});
    }

    // The three 停 keep their caption and say which reel they stop; the paytable
    // describes itself by its lines, without the spaces that align them.
    void stopButtonsAndPaytableSayWhatTheyAre()
    {
        Game g;
        QStringList stops;
        for (const CommandButton* stop : {&g.w.Command1, &g.w.Command2, &g.w.Command3}) {
            QCOMPARE(stop->widget()->accessibleName(), QString());
            stops << stop->widget()->accessibleDescription();
        }
        QCOMPARE(stops, (QStringList{"左のリールを止める", "真ん中のリールを止める", "右のリールを止める"}));
        g.w.mnu.action()->trigger();
        QVERIFY(g.w.paytable());
        QCOMPARE(g.w.paytable()->accessibleDescription(),
                 QString("ぞろ目 ×50、スリーセブン ×70、数字続き ×60、(小さい数から大きい数のみ)"));
        QCOMPARE(g.said(), QStringList());
    }
};

FORMKIT_TEST_MAIN(SlotSpeechTest)
#include "test_slot_speech.moc"
