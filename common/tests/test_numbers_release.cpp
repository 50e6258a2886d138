// SPDX-License-Identifier: MIT
// A caption that is no number, in the build players get: the toolkit's
// number reading built as ./play builds it (no assertions), so that the
// defect is logged and the game goes on instead of stopping at an assertion.
#include "formkit/numbers.h"

#include <QTest>
#include <cmath>

#ifndef QT_NO_DEBUG
#error "this test checks the release build of formkit/numbers.cpp; build it with QT_NO_DEBUG"
#endif

using namespace formkit;

class NumbersReleaseTest : public QObject {
    Q_OBJECT
private slots:
    void captionThatIsNoNumberIsLoggedAndReadsAsNotANumber_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("word") << QStringLiteral("Label4");
        QTest::newRow("empty") << QString();
        QTest::newRow("two points") << QStringLiteral("1.2.3");
        QTest::newRow("written back") << numberText(std::nan(""));
    }

    void captionThatIsNoNumberIsLoggedAndReadsAsNotANumber()
    {
        QFETCH(QString, caption);
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(QStringLiteral("caption \"%1\" is no number").arg(caption)));
        const double value = captionNumber(caption);
        QVERIFY(std::isnan(value));
        // What the game then writes back reads the same way again: no crash, no loop.
        QCOMPARE(numberText(value + 1), QStringLiteral("NaN"));
    }

    void captionThatIsANumberReadsAsInTheDebugBuild() { QCOMPARE(captionNumber(QStringLiteral(" -2.5 ")), -2.5); }
};

QTEST_GUILESS_MAIN(NumbersReleaseTest)
#include "test_numbers_release.moc"
