// SPDX-License-Identifier: MIT
// dido heard through a screen reader: the level of each turn, each arrow as it
// shows, the answer opening, each arrow typed with its place; nothing else; all
// in kana, which Debian's voice reads.
#include "arrowwindow.h"
#include "testing/accessiblenames.h"
#include "testing/gametest.h"

using namespace formkit;
using namespace formkit::testing;
using arrows::ArrowWindow;

namespace {
struct Game : SpeechFixture<ArrowWindow> {
    // Starts at level 0 (four arrows), which the draws make ↑ ↓ → ←.
    void startWithFourArrows()
    {
        rt.services.queueDraws({0.0f, 0.25f, 0.5f, 0.75f});
        pressKey(w, Qt::Key_End);
        pressKey(w, Qt::Key_Backspace);
        QTest::keyClicks(w.focusWidget(), "0");
        pressKey(w, Qt::Key_S);
    }
};
}  // namespace

class ArrowSpeechTest : public QObject {
    Q_OBJECT
private slots:
    // Every control that takes the focus has a name for a screen reader to say.
    void everyControlThatTakesTheFocusHasAName()
    {
        Game g;
        QCOMPARE(unnamedFocusable(g.w), QStringList());
    }

    void aTurnIsToldAsItGoes_data()
    {
        QTest::addColumn<QList<int>>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("nextLevel");
        QTest::newRow("right") << QList<int>{Qt::Key_Up, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left} << "Next!"
                               << "れべる 1";
        QTest::newRow("wrong") << QList<int>{Qt::Key_Up, Qt::Key_Up} << "Miss!"
                               << "れべる 0";
    }
    // The title says nothing; the start says the level, each second the new arrow,
    // the end of the hide delay that the answer is open and how long it is; each
    // arrow key the arrow typed and its place (at once: it interrupts); the next
    // turn its level. Keys before the answer opens say nothing.
    void aTurnIsToldAsItGoes()
    {
        QFETCH(QList<int>, answer);
        QFETCH(QString, message);
        QFETCH(QString, nextLevel);
        Game g;
        QCOMPARE(g.after(2000), QStringList());
        g.startWithFourArrows();
        QCOMPARE(g.said(), QStringList{"れべる 0"});
        QCOMPARE(g.after(1000), QStringList{"うえ"});
        pressKey(g.w, Qt::Key_Up);
        QCOMPARE(g.said(), QStringList());
        QCOMPARE(g.after(1000), QStringList{"した"});
        QCOMPARE(g.after(1000), QStringList{"みぎ"});
        QCOMPARE(g.after(1000), QStringList{"ひだり"});
        QCOMPARE(g.after(2999), QStringList());
        QCOMPARE(g.after(1), QStringList{"にゅうりょく 4こ"});
        const QStringList names{"うえ", "した", "みぎ", "ひだり"};
        const QList<int> keys{Qt::Key_Up, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left};
        for (int i = 0; i < answer.size(); ++i) {
            pressKey(g.w, Qt::Key(answer[i]));
            const QString arrow = names[keys.indexOf(answer[i])];
            QCOMPARE(
                g.rt.services.announcements,
                (std::vector<Announcement>{{QString("%1 %2").arg(arrow).arg(i + 1), Urgency::Urgent}}));
            g.rt.services.announcements.clear();
        }
        pressKey(g.w, Qt::Key_Space);
        QCOMPARE(g.rt.services.messages, QStringList{message});
        QCOMPARE(g.said(), QStringList{nextLevel});
        // The next turn's first arrow a second later, once the level has been said.
        QCOMPARE(g.after(999), QStringList());
        QCOMPARE(g.after(100).size(), 1);
    }
};

FORMKIT_TEST_MAIN(ArrowSpeechTest)
#include "test_arrows_speech.moc"
