// SPDX-License-Identifier: MIT
// Speech for a screen reader: with accessibility off nothing is made; with a
// reader listening the text is held by a notification that draws nothing and
// takes no click. (That a reader speaks it is checked with Orca, from outside.)
// What comes faster than a voice says it waits and is said together.
#include "formkit/announcer.h"
#include "testing/gametest.h"
#include "testing/manualclock.h"
#include "testing/testservices.h"

#include <QAccessible>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

using namespace formkit;

namespace {
// Counts the times a notification is shown.
struct ShowCounter : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        count += event->type() == QEvent::Show && qobject_cast<AnnouncementBox*>(watched);
        return false;
    }
};
}  // namespace

class AnnouncerTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QMainWindow> window_;

private slots:
    void init()
    {
        window_ = std::make_unique<QMainWindow>();
        window_->setCentralWidget(new QPushButton(QStringLiteral("スタート")));
        window_->resize(200, 100);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() { window_.reset(); }

    // Without a screen reader an announcement makes no object at all.
    void nothingIsMadeWithAccessibilityOff()
    {
        QVERIFY(!QAccessible::isActive());
        const auto childrenBefore = window_->children().size();
        Announcer::announce(window_->centralWidget(), QStringLiteral("所持金 95"), Urgency::Urgent);
        QCOMPARE(window_->children().size(), childrenBefore);
    }

    // Each text, from a control of the window or from the window, the same text
    // twice running too, is shown, once the event loop's turn is over, in a
    // notification of its own, which keeps it
    // while the eight after it are said (a reader reads the name when it comes to
    // the event); then the oldest is used again. An empty text says nothing. The
    // screen does not change and the mouse still reaches the window's controls.
    void eachTextIsShownAsANotificationThatDrawsNothing()
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QSKIP("Qt 6.8 and later announce through an event, with no object of their own");
#endif
        const QImage before = window_->grab().toImage();
        QStringList texts{QStringLiteral("所持金 95、掛け金 5"), QStringLiteral("7"), QStringLiteral("7")};
        for (int i = 1; i <= Announcer::kBoxes; ++i)
            texts << QString::number(i);
        ShowCounter shows;
        qApp->installEventFilter(&shows);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            Announcer::say(i % 2 ? window_.get() : window_->centralWidget(), texts[i], Urgency::Polite);
            QCOMPARE(shows.count, i);  // shown as the event loop's turn ends
            QCoreApplication::processEvents();
            QCOMPARE(shows.count, i + 1);
            QStringList held;
            for (AnnouncementBox* box : window_->findChildren<AnnouncementBox*>()) {
                QAccessibleInterface* notification = QAccessible::queryAccessibleInterface(box);
                QVERIFY(notification);
                QCOMPARE(notification->role(), QAccessible::Notification);
                // In a status bar: Orca says no role before the text there.
                QCOMPARE(notification->parent()->role(), QAccessible::StatusBar);
                held << notification->text(QAccessible::Name);
            }
            const qsizetype kept = std::min<qsizetype>(i + 1, Announcer::kBoxes);
            QStringList expected = texts.mid(i + 1 - kept, kept);
            held.sort();
            expected.sort();
            QCOMPARE(held, expected);
        }
        Announcer::say(window_.get(), QString(), Urgency::Urgent);
        QCoreApplication::processEvents();
        QCOMPARE(shows.count, texts.size());
        // Texts said in one turn are shown as one, in order, when it ends.
        Announcer::say(window_.get(), QStringLiteral("ミス、幕末、残り 3"), Urgency::Urgent);
        Announcer::say(window_.get(), QStringLiteral("ミス、練習、残り 2"), Urgency::Urgent);
        QCoreApplication::processEvents();
        QCOMPARE(shows.count, texts.size() + 1);
        QStringList held;
        for (AnnouncementBox* box : window_->findChildren<AnnouncementBox*>())
            held << box->accessibleName();
        QVERIFY(held.contains(QStringLiteral("ミス、幕末、残り 3。ミス、練習、残り 2")));
        qApp->removeEventFilter(&shows);
        QCOMPARE(window_->grab().toImage(), before);
        QCOMPARE(window_->childAt(0, 0), window_->centralWidget());
    }

    void phrasesWaitForTheVoice_data()
    {
        // Each step: at what time (ms) what is said (topic, text; "key" presses a
        // key, "drop" forgets what waits), and what has been handed on by then.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("handedOn");
        // "あ" takes 450 + 110 ms by speakingMs.
        // clang-format off
        QTest::newRow("free voice: at once") << QStringList{"0 - あ", "600 - い"} << QStringList{"0 あ", "600 い"};
        QTest::newRow("busy: waits, then together") << QStringList{"0 - あ", "100 - い", "200 - う"}
                                                   << QStringList{"0 あ", "560 い、う"};
        QTest::newRow("a topic's newer phrase replaces") << QStringList{"0 - あ", "100 7 い", "200 7 う", "300 - え"}
                                                        << QStringList{"0 あ", "560 う、え"};
        QTest::newRow("a key frees the voice") << QStringList{"0 - あ", "100 - い", "200 key", "300 - う"}
                                              << QStringList{"0 あ", "201 い", "761 う"};
        QTest::newRow("an empty text says nothing") << QStringList{"0 - あ", "100 - ", "1000 - い"}
                                                   << QStringList{"0 あ", "1000 い"};
        QTest::newRow("dropped: never said") << QStringList{"0 - あ", "100 - い", "200 drop", "1000 - う"}
                                            << QStringList{"0 あ", "1000 う"};
        // clang-format on
    }
    void phrasesWaitForTheVoice()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, handedOn);
        testing::ManualClock clock;
        testing::TestServices services;
        services.clock = &clock;
        PacedSpeech speech(window_.get(), clock, services);
        for (const QString& step : steps) {
            const QStringList parts = step.split(u' ');
            clock.advance(parts[0].toInt() - clock.now());
            if (parts[1] == QLatin1String("key")) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
                QCoreApplication::sendEvent(window_.get(), &key);
            } else if (parts[1] == QLatin1String("drop")) {
                speech.drop();
            } else {
                const int topic = parts[1] == QLatin1String("-") ? PacedSpeech::kOwnTopic : parts[1].toInt();
                speech.say(topic, [text = parts[2]] { return text; });
            }
        }
        clock.advance(5000);
        QStringList got;
        for (const auto& said : services.saidLog)
            got << QStringLiteral("%1 %2").arg(said.at).arg(said.text);
        QCOMPARE(got, handedOn);
    }

    // A text that waited is made as it is handed on, and says how long it waited.
    void aWaitingTextIsMadeWhenItIsSaid()
    {
        testing::ManualClock clock;
        testing::TestServices services;
        services.clock = &clock;
        PacedSpeech speech(window_.get(), clock, services);
        int state = 1;
        speech.say(QStringLiteral("あ"));
        clock.advance(100);
        speech.say(
            1, [&state] { return QString::number(state); }, Urgency::Urgent);
        state = 2;
        clock.advance(1000);
        QCOMPARE(services.saidLog.size(), std::size_t(2));
        QCOMPARE(services.saidLog[1].text, QStringLiteral("2"));
        QCOMPARE(services.saidLog[1].heldMs, 460);
        QCOMPARE(services.announcements[1].urgency, Urgency::Urgent);
    }
};

FORMKIT_TEST_MAIN(AnnouncerTest)
#include "test_announcer.moc"
