// SPDX-License-Identifier: MIT
// roded heard through a screen reader: the start with its four words, each
// match with its points and the new word, the row nearest the end line, the
// misses of one moment as one phrase, the tip, and the closing messages with what
// they mean; all in kana, and no faster than the voice can say it.
#include "testing/accessiblenames.h"
#include "testing/gametest.h"
#include "typingrules.h"
#include "typingwindow.h"

#include <QLineEdit>
#include <cmath>

using namespace formkit;
using namespace formkit::testing;
using typing::spokenWord;
using typing::tableWord;
using typing::TypingWindow;

namespace {
constexpr int kTick = 10;
const QString kStart = QStringLiteral("スタート");
const QString kHint = QStringLiteral("にほんごにゅうりょくが おふです。こんとろーる すぺーすで おんにしてね");

float drawFor(int index) { return (float(index) + 0.5f) / float(typing::kWordCount); }

struct Game : SpeechFixture<TypingWindow> {
    Label& row(int i) { return w.Label1[std::size_t(i)]; }
    // A key the player presses beside the box: the reader falls silent, the voice is free.
    void silenceReader()
    {
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &shift);
    }
    void type(const QString& text) { commitText(w.Text1.lineEdit(), text); }
    void typeKeys(const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w.Text1.lineEdit(), &press);
        }
    }
    void nextDraws(const QList<int>& indexes)
    {
        for (int index : indexes)
            rt.services.queued.push_back(drawFor(index));
    }
    void start(const QList<int>& indexes)
    {
        nextDraws(indexes);
        type(kStart);
    }
    // Puts a row where its next tick takes its right edge to the given share of the
    // end line, plus an offset in twips.
    void reachNextTick(int i, double share, int offset = 0)
    {
        const int edge = int(std::ceil(share * w.Picture1.width())) + offset;
        row(i).setLeft(edge - row(i).width() - w.rowSpeed()[std::size_t(i)]);
    }
};

// The words of the table at those indexes, as they are said.
QString words(const QList<int>& indexes)
{
    QStringList list;
    for (int index : indexes)
        list << spokenWord(tableWord(index));
    return list.join(QStringLiteral("、"));
}
}  // namespace

class TypingSpeechTest : public QObject {
    Q_OBJECT
private slots:
    // Every control that takes the focus has a name for a screen reader to say.
    void everyControlThatTakesTheFocusHasAName()
    {
        Game g;
        QCOMPARE(unnamedFocusable(g.w), QStringList());
    }

    void startAndMatchesAreTold_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("next");
        QTest::addColumn<QString>("points");
        QTest::newRow("one row") << QList<int>{0, 4, 13, 19} << QList<int>{20} << "100";
        QTest::newRow("two rows of one word") << QList<int>{6, 4, 6, 19} << QList<int>{20, 13} << "200";
    }
    // The start says its four words; a match its points and the new word of each
    // matched row; text that matches nothing, and the box emptied after a match,
    // say nothing.
    void startAndMatchesAreTold()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, next);
        QFETCH(QString, points);
        Game g;
        g.start(rows);
        QCOMPARE(g.said(), QStringList{"すたーと。" + words(rows)});
        // Once that has been said (a commit is paced as the rest: the keys before it
        // went to the input method).
        g.rt.clock.advance(4000);
        g.type(QStringLiteral("数"));
        QCOMPARE(g.said(), QStringList());
        g.w.Text1.setText("");
        g.nextDraws(next);
        g.type(tableWord(rows[0]));
        QCOMPARE(g.said(), QStringList{words(next)});
        QCOMPARE(g.w.Label3.caption(), points);
        g.rt.clock.advance(50 * kTick);
        QCOMPARE(g.said(), QStringList());
    }

    // A row is told once as it nears the end line, with its word, and once more
    // on its next pass after a miss; the miss is told with the lives left.
    void aRowNearTheEndIsToldOnceAPass()
    {
        Game g;
        g.start({0, 4, 13, 19});
        g.said();
        g.silenceReader();
        g.reachNextTick(3, 0.75, -1);
        g.rt.clock.advance(kTick);
        QCOMPARE(g.said(), QStringList());
        g.rt.clock.advance(kTick);
        QCOMPARE(g.said(), QStringList{words({19})});
        g.rt.clock.advance(5 * kTick);
        QCOMPARE(g.said(), QStringList());
        g.silenceReader();
        g.reachNextTick(3, 1.0);
        g.rt.clock.advance(kTick);
        QCOMPARE(g.rt.services.announcements,
                 (std::vector<Announcement>{{"みす 5", Urgency::Urgent}}));
        g.rt.services.announcements.clear();
        g.silenceReader();
        g.reachNextTick(3, 0.8);
        g.rt.clock.advance(kTick);
        QCOMPARE(g.said(), QStringList{words({19})});
    }

    // Of the rows past three quarters only the one that reaches the end first is
    // told; the next is told once it is the nearest. The misses of one tick are one
    // phrase with the lives left, said before the pause the miss holds the game
    // still for, even while the voice is busy (the reader says it meanwhile).
    void onlyTheRowNearestTheEndIsToldAndMissesAreOnePhrase()
    {
        Game g;
        g.start({0, 4, 13, 19});
        g.said();
        g.silenceReader();
        g.reachNextTick(1, 0.9);
        g.reachNextTick(2, 0.8);
        g.rt.clock.advance(kTick);
        QCOMPARE(g.said(), QStringList{words({4})});
        g.silenceReader();
        // Row 1 misses; row 2 comes first then, and is said once the miss has been,
        // in the second the game holds still.
        g.reachNextTick(1, 1.0);
        g.rt.clock.advance(kTick);
        QCOMPARE(g.said(), (QStringList{"みす 5", words({13})}));
        // While that is said, row 2 misses; then rows 0 and 3 in one tick.
        g.reachNextTick(2, 1.0);
        g.rt.clock.advance(kTick);
        QCOMPARE(g.said(), QStringList{"みす 4"});
        g.reachNextTick(0, 1.0);
        g.reachNextTick(3, 1.0);
        g.rt.clock.advance(kTick);
        QCOMPARE(g.said(), QStringList{"みす 2"});
    }

    // A warning that waits for the voice and whose row misses before it is said is
    // dropped: what is said then is the miss, at once.
    void aWarningOverTakenByItsMissIsNotSaid()
    {
        Game g;
        g.start({0, 4, 13, 19});
        g.said();
        g.reachNextTick(1, 0.9);
        g.rt.clock.advance(kTick);
        g.reachNextTick(1, 1.0);
        g.rt.clock.advance(kTick);
        QCOMPARE(g.said(), QStringList{"みす 5"});
        g.rt.clock.advance(3000);
        QCOMPARE(g.said(), QStringList());
    }

    // The last miss is told, then the two closing boxes: the first with what its
    // drawn letters mean.
    void theEndIsToldWithWhatItsMessageMeans()
    {
        Game g;
        g.start({6, 6, 6, 6});
        g.rt.clock.advance(60000);
        QCOMPARE(g.rt.services.messageMeanings, (QStringList{"げーむしゅうりょう", ""}));
        // The four rows of one word miss together, then two of them again.
        QCOMPARE(g.said().filter("みす"), (QStringList{"みす 2", "みす 0"}));
    }

    // The tip is told as it appears, not again while it stays through more keys,
    // and again when it comes back after it went.
    void theTipIsToldAsItAppears()
    {
        Game g;
        g.typeKeys("suta-t");
        QCOMPARE(g.said(), QStringList());
        g.typeKeys("o");
        QCOMPARE(g.said(), QStringList{kHint});
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(g.w.Text1.lineEdit(), &backspace);
        QCOMPARE(g.w.Text1.tip(), QString());
        g.typeKeys("o");
        QCOMPARE(g.said(), QStringList{kHint});
    }
};

FORMKIT_TEST_MAIN(TypingSpeechTest)
#include "test_typing_speech.moc"
