// SPDX-License-Identifier: MIT
// roded heard through a screen reader: the start with its four words, each
// match with its points, the score and the new word, a row near the end line,
// each miss, the tip, and the closing messages with what they mean.
#include "testing/accessiblenames.h"
#include "testing/gametest.h"
#include "typingrules.h"
#include "typingwindow.h"

#include <QLineEdit>
#include <cmath>

using namespace formkit;
using namespace formkit::testing;
using typing::tableWord;
using typing::TypingWindow;

namespace {
constexpr int kTick = 10;
const QString kStart = QStringLiteral("スタート");
const QString kHint = QStringLiteral("日本語入力がオフです。Ctrl+Space でオンにしてね");

float drawFor(int index) { return (float(index) + 0.5f) / float(typing::kWordCount); }

struct Game : GameFixture<TypingWindow> {
    Label& row(int i) { return w.Label1[std::size_t(i)]; }
    QStringList said() { return rt.services.takeAnnouncements(); }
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

QString words(const QList<int>& indexes)
{
    QStringList list;
    for (int index : indexes)
        list << tableWord(index);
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
    // The start says its four words; a match its word, its points, the score and
    // the new word of each matched row; text that matches nothing, and the box
    // emptied after a match, say nothing.
    void startAndMatchesAreTold()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, next);
        QFETCH(QString, points);
        Game g;
        g.start(rows);
        QCOMPARE(g.said(), QStringList{"スタート。" + words(rows)});
        g.type(QStringLiteral("数"));
        QCOMPARE(g.said(), QStringList());
        g.w.Text1.setText("");
        g.nextDraws(next);
        g.type(tableWord(rows[0]));
        QCOMPARE(g.said(),
                 QStringList{QString("%1 %2点、得点 %2。次は %3").arg(tableWord(rows[0]), points, words(next))});
        g.rt.clock.advance(50 * kTick);
        QCOMPARE(g.said(), QStringList());
    }

    // A row is told once as it nears the end line, with its word, and once more
    // on its next pass after a miss; the miss is told at once with the lives left.
    void aRowNearTheEndIsToldOnceAPass()
    {
        Game g;
        g.start({0, 4, 13, 19});
        g.said();
        g.reachNextTick(3, 0.75, -1);
        g.rt.clock.advance(kTick);
        QCOMPARE(g.said(), QStringList());
        g.rt.clock.advance(kTick);
        QCOMPARE(g.said(), QStringList{tableWord(19) + " がもうすぐ端"});
        g.rt.clock.advance(5 * kTick);
        QCOMPARE(g.said(), QStringList());
        g.reachNextTick(3, 1.0);
        g.rt.clock.advance(kTick);
        QCOMPARE(g.rt.services.announcements,
                 (std::vector<Announcement>{{"ミス、" + tableWord(19) + "、残り 5", Urgency::Urgent}}));
        g.rt.services.announcements.clear();
        g.reachNextTick(3, 0.8);
        g.rt.clock.advance(kTick);
        QCOMPARE(g.said(), QStringList{tableWord(19) + " がもうすぐ端"});
    }

    // The last miss is told, then the two closing boxes: the first with what its
    // drawn letters mean.
    void theEndIsToldWithWhatItsMessageMeans()
    {
        Game g;
        g.start({6, 6, 6, 6});
        g.rt.clock.advance(60000);
        QCOMPARE(g.rt.services.messageMeanings, (QStringList{"ゲーム終了", ""}));
        QCOMPARE(g.said().filter("ミス").last(), QString("ミス、%1、残り 0").arg(tableWord(6)));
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
