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
// How far what is said may fall behind the game it tells.
constexpr std::int64_t kMostBehindMs = 1000;

struct Game : GameFixture<SlotWindow> {
    std::vector<std::int64_t> keys;
    // Space on a button, as a player of the keyboard presses it.
    void press(CommandButton& button)
    {
        button.widget()->setFocus(Qt::TabFocusReason);
        keys.push_back(rt.clock.now());
        pressKey(w, Qt::Key_Space);
    }
};
}  // namespace

class SlotVoiceTest : public QObject {
    Q_OBJECT
    Voice voice_;
private slots:
    void initTestCase()
    {
        if (const QString missing = Voice::missing(); !missing.isEmpty())
            QFAIL(qPrintable(missing + " missing: scripts/setup.sh --for-tests installs it"));
    }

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
        const auto& said = g.rt.services.saidLog;
        QCOMPARE(qsizetype(said.size()), 40);
        QCOMPARE(unreadable(voice_, textsOf(said)), QStringList());
        const HeardFigures figures = figuresOf(hear(said, g.keys, voice_));
        qInfo("%s", qPrintable(figures.describe(g.rt.clock.now())));
        QVERIFY2(figures.mostBehind <= kMostBehindMs, qPrintable(figures.describe(g.rt.clock.now())));
    }
};

FORMKIT_TEST_MAIN(SlotVoiceTest)
#include "test_slot_voice.moc"
