// SPDX-License-Identifier: MIT
// roded in Debian's Japanese voice (espeak-ng, which reads kana and no kanji):
// every phrase it can say is read whole, and a game's phrases, queued as the
// speech server queues them, never fall more than about a second behind the play.
#include "testing/gametest.h"
#include "testing/voice.h"
#include "typingrules.h"
#include "typingwindow.h"

#include <QLineEdit>

using namespace formkit;
using namespace formkit::testing;
using namespace typing;

namespace {
struct Game : VoiceFixture<TypingWindow> {
    // A commit of the input method: the key that commits it reaches the reader too.
    void type(const QString& text)
    {
        keyNow();
        commitText(w.Text1.lineEdit(), text);
    }
};
}  // namespace

class TypingVoiceTest : public VoiceTest {
    Q_OBJECT
private slots:
    // Each word of the table in every phrase that names words, and the fixed phrases.
    void everyPhraseIsReadWhole()
    {
        QStringList all;
        for (int i = 0; i < kWordCount; ++i)
            all << tableWord(i);
        QStringList phrases{kGameOverMeaning};
        for (qsizetype i = 0; i < all.size(); i += 4)
            phrases << spokenStart(all.mid(i, 4)) << spokenMatch(all.mid(i, 2));
        for (const QString& word : all)
            phrases << spokenNearEnd(word) << spokenMatch({word});
        for (int lives = 0; lives < kLives; ++lives)
            phrases << spokenMisses(lives);
        for (const char* key : {"", "Ctrl+Space", "Super+Space"})
            phrases << spokenInputMethodOffHint(QString::fromLatin1(key));
        QCOMPARE(unreadable(voice_, phrases), QStringList());
    }

    void aGameKeepsUpWithThePlay_data()
    {
        QTest::addColumn<double>("typeAt");
        QTest::addColumn<int>("lateBy");
        QTest::newRow("types nothing after the start") << 2.0 << 0;
        QTest::newRow("types each row once past 90 %, at once") << 0.9 << 0;
        QTest::newRow("types the row nearest the end 1.5 s after it passes 75 %") << 0.75 << 1500;
    }
    // A game from the start word to the end or two minutes: the player types the
    // word of a row that has come so far along the end line, so late after it did.
    void aGameKeepsUpWithThePlay()
    {
        QFETCH(double, typeAt);
        QFETCH(int, lateBy);
        Game g;
        g.type(kStartWord);
        std::int64_t seenAt[4] = {-1, -1, -1, -1};
        while (g.rt.services.ends == 0 && g.rt.clock.now() < 120000) {
            g.rt.clock.advance(10);
            for (int i = 0; i < 4; ++i) {
                const Label& row = g.w.Label1[std::size_t(i)];
                if (row.left() + row.width() < typeAt * g.w.Picture1.width()) {
                    seenAt[i] = -1;
                    continue;
                }
                if (seenAt[i] < 0)
                    seenAt[i] = g.rt.clock.now();
                if (g.rt.clock.now() - seenAt[i] >= lateBy) {
                    seenAt[i] = -1;
                    g.type(row.caption());
                    break;
                }
            }
        }
        g.rt.clock.advance(10000);
        g.checkHeardInTime(voice_,
                           QStringLiteral("score %1, %2 lives left").arg(g.w.Label3.caption()).arg(g.w.lifeCount()));
    }
};

FORMKIT_TEST_MAIN(TypingVoiceTest)
#include "test_typing_voice.moc"
