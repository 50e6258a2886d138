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
// How far what is said may fall behind the game it tells.
constexpr std::int64_t kMostBehindMs = 1000;
constexpr Target kTargets[] = {Target::Fly, Target::Mosquito, Target::Bee};

struct Game : GameFixture<SwatterWindow> {
    std::vector<std::int64_t> keys;
    void press(Qt::Key key)
    {
        keys.push_back(rt.clock.now());
        pressKey(w, key);
    }
    Label& target(int i) { return i == 0 ? w.Label1 : i == 1 ? w.Label2 : w.Label3; }
};
}  // namespace

class SwatterVoiceTest : public QObject {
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
        const auto& said = g.rt.services.saidLog;
        QCOMPARE(unreadable(voice_, textsOf(said)), QStringList());
        const auto heard = hear(said, g.keys, voice_);
        // VOICE_DEBUG=1 lists each phrase: when it happened, when it was begun, how long it takes.
        if (qEnvironmentVariableIsSet("VOICE_DEBUG"))
            for (const Heard& h : heard)
                qInfo("%lld %lld %d %s", (long long)h.happened, (long long)h.start, h.lengthMs, qPrintable(h.text));
        const HeardFigures figures = figuresOf(heard);
        qInfo("score %s: %s", qPrintable(g.w.Label4.caption()), qPrintable(figures.describe(g.rt.clock.now())));
        QVERIFY2(figures.mostBehind <= kMostBehindMs, qPrintable(figures.describe(g.rt.clock.now())));
    }
};

FORMKIT_TEST_MAIN(SwatterVoiceTest)
#include "test_swatter_voice.moc"
