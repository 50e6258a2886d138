// SPDX-License-Identifier: MIT
// Pelkora in Debian's Japanese voice (espeak-ng, which reads kana and no kanji):
// every phrase it can say is read whole, and a game's phrases, queued as the
// speech server queues them, never fall more than about a second behind the play.
#include "slotrules.h"
#include "slotwindow.h"
#include "testing/gametest.h"
#include "testing/voice.h"

using namespace formkit;
using namespace formkit::testing;
using namespace slot;

namespace {
struct Game : VoiceFixture<SlotWindow> {
    // Space on a button, as a player of the keyboard presses it.
    void press(CommandButton& button)
    {
        button.widget()->setFocus(Qt::TabFocusReason);
        VoiceFixture::press(Qt::Key_Space);
    }
};
}  // namespace

class SlotVoiceTest : public VoiceTest {
    Q_OBJECT
private slots:
    void everyPhraseIsReadWhole()
    {
        QStringList phrases;
        for (const char* money : {"0", "5", "95", "100", "1234", "-4"})
            for (int bet = 0; bet <= kHighestBet; ++bet)
                phrases << spokenMoney(QString::fromLatin1(money), bet);
        for (int digit = 1; digit <= 9; ++digit)
            phrases << QString::number(digit);
        phrases << spokenResult("3", "5", "8", 0, 5) << spokenResult("4", "4", "4", 100, 2)
                << spokenResult("7", "7", "7", 350, 5) << spokenResult("1", "2", "3", 60, 1)
                << spokenResult("7", "7", "7", 0, 0);
        QCOMPARE(unreadable(voice_, phrases), QStringList());
    }

    void aGameKeepsUpWithThePlay_data()
    {
        QTest::addColumn<int>("keyGap");
        QTest::newRow("a key every 300 ms") << 300;
        QTest::newRow("a key every 1000 ms") << 1000;
    }
    // Ten spins from the keyboard: スタート, the three 停 one after the other.
    void aGameKeepsUpWithThePlay()
    {
        QFETCH(int, keyGap);
        Game g;
        for (int spin = 0; spin < 10; ++spin) {
            g.press(g.w.Command4);
            for (CommandButton* stop : {&g.w.Command1, &g.w.Command2, &g.w.Command3}) {
                g.rt.clock.advance(keyGap);
                g.press(*stop);
            }
            g.rt.clock.advance(keyGap);
        }
        g.rt.clock.advance(10000);
        QCOMPARE(qsizetype(g.rt.services.saidLog.size()), 40);
        g.checkHeardInTime(voice_);
    }
};

FORMKIT_TEST_MAIN(SlotVoiceTest)
#include "test_slot_voice.moc"
