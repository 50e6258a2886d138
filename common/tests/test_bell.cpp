// SPDX-License-Identifier: MIT
// The bell without a sound server: it rings the window system's bell, and
// asks for the server again only after a wait that grows, never at every bell.
#include "formkit/bell.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

using namespace formkit;
using namespace std::chrono_literals;

class BellTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

private slots:
    void initTestCase()
    {
        QVERIFY(scratch_.isValid());
        // A sound server's address where none listens, and settings that touch
        // nothing of the machine's.
        qputenv("PULSE_SERVER", ("unix:" + scratch_.filePath(QStringLiteral("no-server"))).toLocal8Bit());
        qputenv("GSETTINGS_BACKEND", "memory");
    }

    // Bells rung at the given times (ms) and the opens tried after each, as the
    // back-off allows: the first bell tries, then a wait of 5 s, 10 s, 20 s ...
    void opensOnlyAfterTheWait_data()
    {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<int>>("opens");
        // clang-format off
        QTest::newRow("a burst of bells") << QList<int>{0, 10, 20, 30, 40, 50, 60, 70} << QList<int>{1, 1, 1, 1, 1, 1, 1, 1};
        QTest::newRow("one every second") << QList<int>{0, 1000, 2000, 3000, 4000, 4999, 5000, 6000} << QList<int>{1, 1, 1, 1, 1, 1, 2, 2};
        QTest::newRow("the wait doubles") << QList<int>{0, 5000, 14999, 15000, 34999, 35000} << QList<int>{1, 2, 2, 3, 3, 4};
        QTest::newRow("up to a minute") << QList<int>{0, 5000, 15000, 35000, 75000, 135000, 195000, 254999, 255000} << QList<int>{1, 2, 3, 4, 5, 6, 7, 7, 8};
        // clang-format on
    }
    void opensOnlyAfterTheWait()
    {
        QFETCH(QList<int>, times);
        QFETCH(QList<int>, opens);
        std::atomic<long long> now{0};
        EventBell bell([&now] { return std::chrono::milliseconds(now.load()); });
        for (qsizetype i = 0; i < times.size(); ++i) {
            now = times[i];
            bell.ring();
            QTRY_COMPARE(bell.bellsHandled(), int(i + 1));
            QCOMPARE(bell.openAttempts(), opens[i]);
        }
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("test_bell"));
    BellTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_bell.moc"
