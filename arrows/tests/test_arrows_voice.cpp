// SPDX-License-Identifier: MIT
// dido in Debian's Japanese voice (espeak-ng, which reads kana and no kanji):
// every phrase it can say is read whole, and a game's phrases, queued as the
// speech server queues them, never fall more than about a second behind the play.
#include "arrowrules.h"
#include "arrowwindow.h"
#include "testing/gametest.h"
#include "testing/voice.h"

using namespace formkit;
using namespace formkit::testing;
using namespace arrows;

namespace {
const QHash<QString, Qt::Key> kArrowKeys{{QStringLiteral("↑"), Qt::Key_Up},
                                         {QStringLiteral("↓"), Qt::Key_Down},
                                         {QStringLiteral("→"), Qt::Key_Right},
                                         {QStringLiteral("←"), Qt::Key_Left}};

using Game = VoiceFixture<ArrowWindow>;
}  // namespace

class ArrowVoiceTest : public VoiceTest {
    Q_OBJECT
private slots:
    // The voice names a kanji as an unknown letter: the check tells it.
    void theVoiceReadsKanaAndNoKanji()
    {
        QVERIFY(!voice_.readsWhole(QStringLiteral("上")));
        QVERIFY(voice_.readsWhole(QStringLiteral("うえ")));
    }

    void everyPhraseIsReadWhole()
    {
        QStringList phrases;
        for (int n = 1; n <= 4; ++n) {
            phrases << spokenArrow(arrowText(n));
            for (int place : {1, 10, 103})
                phrases << spokenTyped(arrowText(n), place);
        }
        for (const char* level : {"0", "1", "9", "12", "99", "3.5", "-3"})
            phrases << spokenLevel(QString::fromLatin1(level));
        for (int arrows : {1, 4, 7, 13, 103})
            phrases << spokenAnswerOpen(arrows);
        QCOMPARE(unreadable(voice_, phrases), QStringList());
    }

    void aGameKeepsUpWithThePlay_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("keyGap");
        QTest::newRow("level 3, a key every 500 ms") << "3" << 500;
        QTest::newRow("level 8, a key every 250 ms") << "8" << 250;
        QTest::newRow("level 1, a key every 1500 ms") << "1" << 1500;
    }
    // Three turns answered right, from the keyboard: each arrow said as it shows
    // (alone, within its second), the answer opening, each arrow typed.
    void aGameKeepsUpWithThePlay()
    {
        QFETCH(QString, level);
        QFETCH(int, keyGap);
        Game g;
        g.press(Qt::Key_End);
        g.press(Qt::Key_Backspace);
        g.keyNow();
        QTest::keyClicks(g.w.focusWidget(), level);
        g.press(Qt::Key_S);
        for (int turn = 0; turn < 3; ++turn) {
            while (g.w.phase() != Phase::Answering)
                g.rt.clock.advance(100);
            const QString shown = g.w.yajirusi.caption();
            for (const QChar arrow : shown) {
                g.rt.clock.advance(keyGap);
                g.press(kArrowKeys.value(arrow));
            }
            g.rt.clock.advance(keyGap);
            g.press(Qt::Key_Space);
        }
        g.rt.clock.advance(5000);
        QCOMPARE(g.rt.services.messages, (QStringList{"Next!", "Next!", "Next!"}));
        g.checkHeardInTime(voice_);
    }
};

FORMKIT_TEST_MAIN(ArrowVoiceTest)
#include "test_arrows_voice.moc"
