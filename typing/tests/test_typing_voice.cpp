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
// How far what is said may fall behind the game it tells.
constexpr std::int64_t kMostBehindMs = 1000;

struct Game : GameFixture<TypingWindow> {
    std::vector<std::int64_t> keys;
    // A commit of the input method: the key that commits it reaches the reader too.
    void type(const QString& text)
    {
        keys.push_back(rt.clock.now());
        commitText(w.Text1.lineEdit(), text);
    }
};
}  // namespace

class TypingVoiceTest : public QObject {
    Q_OBJECT
    Voice voice_;
private slots:
    void initTestCase()
    {
        if (const QString missing = Voice::missing(); !missing.isEmpty())
            QFAIL(qPrintable(missing + " missing: scripts/setup.sh --for-tests installs it"));
    }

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
        const auto& said = g.rt.services.saidLog;
        QCOMPARE(unreadable(voice_, textsOf(said)), QStringList());
        const auto heard = hear(said, g.keys, voice_);
        // VOICE_DEBUG=1 lists each phrase: when it happened, when it was begun, how long it takes.
        if (qEnvironmentVariableIsSet("VOICE_DEBUG"))
            for (const Heard& h : heard)
                qInfo("%lld %lld %d %s", qlonglong(h.happened), qlonglong(h.start), h.lengthMs, qPrintable(h.text));
        const HeardFigures figures = figuresOf(heard);
        const QString told = QStringLiteral("score %1, %2 lives left: %3")
                                 .arg(g.w.Label3.caption())
                                 .arg(g.w.lifeCount())
                                 .arg(figures.describe(g.rt.clock.now()));
        qInfo("%s", qPrintable(told));
        QVERIFY2(figures.mostBehind <= kMostBehindMs, qPrintable(told));
    }
};

FORMKIT_TEST_MAIN(TypingVoiceTest)
#include "test_typing_voice.moc"
