// SPDX-License-Identifier: MIT
// dozi in Debian's Japanese voice (espeak-ng, which reads kana and no kanji):
// every phrase it can say is read whole, and a game's phrases, queued as the
// speech server queues them, never fall more than about a second behind the play.
#include "swatterrules.h"
#include "swatterwindow.h"
#include "testing/gametest.h"
#include "testing/voice.h"

using namespace formkit;
using namespace formkit::testing;
using namespace swatter;

namespace {
constexpr Target kTargets[] = {Target::Fly, Target::Mosquito, Target::Bee};

struct Game : VoiceFixture<SwatterWindow> {
    Label& target(int i) { return i == 0 ? w.Label1 : i == 1 ? w.Label2 : w.Label3; }
};
}  // namespace

class SwatterVoiceTest : public VoiceTest {
    Q_OBJECT
private slots:
    void everyPhraseIsReadWhole()
    {
        QStringList phrases{spokenStart()};
        for (const Target target : kTargets)
            phrases << spokenTarget(target);
        for (int seconds : {20, 10, 5})
            phrases << spokenTimeLeft(seconds);
        for (const char* score : {"0", "500", "1200", "37300"})
            phrases << spokenGameOver(QString::fromLatin1(score), QStringLiteral("37300"));
        QCOMPARE(unreadable(voice_, phrases), QStringList());
    }

    void aGameKeepsUpWithThePlay_data()
    {
        QTest::addColumn<QString>("player");
        QTest::newRow("listens only") << "still";
        QTest::newRow("swats each target 700 ms after it shows") << "reacts";
        QTest::newRow("a key every 600 ms, 1 2 3 in turn") << "keys";
    }
    // A game of 30 s, started with Space on スタート.
    void aGameKeepsUpWithThePlay()
    {
        QFETCH(QString, player);
        Game g;
        g.w.Command1.widget()->setFocus(Qt::TabFocusReason);
        g.press(Qt::Key_Space);
        QCOMPARE(g.w.phase(), Phase::Playing);
        std::int64_t shownSince[3] = {-1, -1, -1};
        for (int step = 0; g.w.phase() == Phase::Playing; ++step) {
            g.rt.clock.advance(100);
            for (int i = 0; i < 3; ++i) {
                const bool shown = g.target(i).visible();
                if (!shown)
                    shownSince[i] = -1;
                else if (shownSince[i] < 0)
                    shownSince[i] = g.rt.clock.now();
                if (player == QLatin1String("reacts") && shown && g.rt.clock.now() - shownSince[i] >= 700)
                    g.press(Qt::Key(Qt::Key_1 + i));
            }
            if (player == QLatin1String("keys") && step % 6 == 5)
                g.press(Qt::Key(Qt::Key_1 + (step / 6) % 3));
        }
        g.rt.clock.advance(10000);
        g.checkHeardInTime(voice_, QStringLiteral("score %1").arg(g.w.Label4.caption()));
    }
};

FORMKIT_TEST_MAIN(SwatterVoiceTest)
#include "test_swatter_voice.moc"
