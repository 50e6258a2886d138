// SPDX-License-Identifier: MIT
// Caption numbers: strict and lenient reading, general number text, text comparison.
#include "testing/gametest.h"

using namespace formkit;

class NumbersTest : public QObject {
    Q_OBJECT
private slots:
    void strictReadingAcceptsOnlyPlainNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("digits") << "100" << true << 100.0;
        QTest::newRow("minus") << "-2" << true << -2.0;
        QTest::newRow("plus") << "+7" << true << 7.0;
        QTest::newRow("fraction") << "0.5" << true << 0.5;
        QTest::newRow("point first") << ".5" << true << 0.5;
        QTest::newRow("point last") << "9." << true << 9.0;
        QTest::newRow("blanks around") << "  42 " << true << 42.0;
        QTest::newRow("tab") << "\t3" << true << 3.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank only") << "  " << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("point only") << "." << false << 0.0;
        QTest::newRow("letters after") << "1a" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("inner blank") << "1 2" << false << 0.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
        QTest::newRow("hyphens") << "-------" << false << 0.0;
        QTest::newRow("full-width digit") << "１" << false << 0.0;
    }
    void strictReadingAcceptsOnlyPlainNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        const auto read = strictNumber(text);
        QCOMPARE(read.has_value(), accepted);
        if (accepted)
            QCOMPARE(*read, value);
    }

    void lenientReadingStopsAtTheFirstOtherCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("leading zero") << "05" << 5.0;
        QTest::newRow("plus") << "+7" << 7.0;
        QTest::newRow("digit then letter") << "1a" << 1.0;
        QTest::newRow("letters") << "ab" << 0.0;
        QTest::newRow("point first") << ".5" << 0.5;
        QTest::newRow("point last") << "9." << 9.0;
        QTest::newRow("minus") << "-3" << -3.0;
        QTest::newRow("leading blanks") << "  12" << 12.0;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("minus point") << "-.5" << -0.5;
        QTest::newRow("s typed") << "1s" << 1.0;
    }
    void lenientReadingStopsAtTheFirstOtherCharacter()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(lenientNumber(text), value);
    }

    void generalNumberTextIsPlainDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("hundred") << 100.0 << "100";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative") << -2.0 << "-2";
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("minus half") << -0.5 << "-0.5";
        QTest::newRow("rounding noise") << 1.1 + 1 << "2.1";
        QTest::newRow("tenth sum") << 0.1 + 0.2 << "0.3";
        QTest::newRow("large, no exponent") << 1e20 << "100000000000000000000";
        QTest::newRow("small, no exponent") << 1e-7 << "0.0000001";
        QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
        QTest::newRow("no grouping") << 1234567.0 << "1234567";
    }
    void generalNumberTextIsPlainDecimal()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(numberText(value), text);
    }

    void textComparisonRanksByCharacterCode_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        // clang-format off
        QTest::newRow("equal") << "1200" << "1200" << 0;
        QTest::newRow("prefix first") << "1200" << "12000" << -1;
        QTest::newRow("first difference decides") << "900" << "1200" << 1;
        QTest::newRow("shorter but smaller digit") << "1200" << "300" << -1;
        QTest::newRow("empty first") << "" << "0" << -1;
        QTest::newRow("arrows") << "↑↓" << "↑→" << 1;  // U+2193 after U+2192
        QTest::newRow("case matters") << "A" << "a" << -1;
        // clang-format on
    }
    void textComparisonRanksByCharacterCode()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = textCompare(a, b);
        QCOMPARE((result > 0) - (result < 0), sign);
    }
};

FORMKIT_TEST_MAIN(NumbersTest)
#include "test_numbers.moc"
