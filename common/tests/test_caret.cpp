// SPDX-License-Identifier: MIT
// The caret rests: it blinks for ten seconds after the last input, then shows
// steadily until the next key, composed text or click.
#include "formkit/caret.h"
#include "testing/gametest.h"

#include <QLineEdit>
#include <QStyleHints>

using namespace formkit;
using namespace formkit::testing;

namespace {
int flashTime() { return QGuiApplication::styleHints()->cursorFlashTime(); }
}  // namespace

class CaretTest : public QObject {
    Q_OBJECT
private:
    int systemFlashTime_ = 0;

private slots:
    void initTestCase()
    {
        systemFlashTime_ = flashTime();
        if (systemFlashTime_ == 0)
            QSKIP("this platform's caret never blinks");
    }

    // Ten seconds without input, and the caret stops blinking.
    void caretRestsOnceNothingHappensForTenSeconds()
    {
        ManualClock clock;
        CaretRest caret(clock);
        clock.advance(CaretRest::kBlinkMs - 1);
        QCOMPARE(flashTime(), systemFlashTime_);
        clock.advance(1);
        QCOMPARE(flashTime(), 0);
        QVERIFY(caret.resting());
        QCOMPARE(clock.running(), 0);
    }

    void inputSetsItBlinkingAgain_data()
    {
        QTest::addColumn<int>("input");
        QTest::newRow("key") << 0;
        QTest::newRow("committed text") << 1;
        QTest::newRow("click") << 2;
    }

    // Any input blinks the caret again, for ten seconds counted from that input.
    void inputSetsItBlinkingAgain()
    {
        QFETCH(int, input);
        ManualClock clock;
        CaretRest caret(clock);
        QLineEdit box;
        clock.advance(CaretRest::kBlinkMs + 500);
        QCOMPARE(flashTime(), 0);
        switch (input) {
        case 0: QTest::keyClick(&box, Qt::Key_A); break;
        case 1: commitText(&box, QStringLiteral("すたーと")); break;
        case 2: QTest::mouseClick(&box, Qt::LeftButton); break;
        }
        QCOMPARE(flashTime(), systemFlashTime_);
        QVERIFY(!caret.resting());
        clock.advance(CaretRest::kBlinkMs - 1);
        QCOMPARE(flashTime(), systemFlashTime_);
        clock.advance(1);
        QCOMPARE(flashTime(), 0);
    }

    // When the program ends, the system's blinking is as it found it.
    void endingRestoresTheSystemsBlinking()
    {
        ManualClock clock;
        {
            CaretRest caret(clock);
            clock.advance(CaretRest::kBlinkMs);
            QCOMPARE(flashTime(), 0);
        }
        QCOMPARE(flashTime(), systemFlashTime_);
    }
};

FORMKIT_TEST_MAIN(CaretTest)
#include "test_caret.moc"
