// SPDX-License-Identifier: MIT
// Speech for a screen reader: with accessibility off nothing is made; with a
// reader listening the text is held by a notification that draws nothing and
// takes no click. (That a reader speaks it is checked with Orca, from outside.)
#include "formkit/announcer.h"

#include <QAccessible>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

using namespace formkit;

namespace {
// Counts the times a widget is shown.
struct ShowCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Show;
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
    // twice running too, is held by one notification of the window and shown
    // anew; an empty text says nothing. The screen does not change and the
    // mouse still reaches the window's controls.
    void eachTextIsShownAsANotificationThatDrawsNothing()
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QSKIP("Qt 6.8 and later announce through an event, with no object of their own");
#endif
        const QImage before = window_->grab().toImage();
        const QStringList texts{QStringLiteral("所持金 95、掛け金 5"), QStringLiteral("7"), QStringLiteral("7")};
        ShowCounter shows;
        for (const QString& text : texts) {
            Announcer::say(text == texts.last() ? window_.get() : window_->centralWidget(), text, Urgency::Polite);
            const auto boxes = window_->findChildren<AnnouncementBox*>();
            QCOMPARE(boxes.size(), 1);
            QVERIFY(boxes[0]->isVisible());
            QAccessibleInterface* notification = QAccessible::queryAccessibleInterface(boxes[0]);
            QVERIFY(notification);
            QCOMPARE(notification->role(), QAccessible::Notification);
            QCOMPARE(notification->text(QAccessible::Name), text);
            boxes[0]->installEventFilter(&shows);
        }
        Announcer::say(window_.get(), QString(), Urgency::Urgent);
        QCOMPARE(QAccessible::queryAccessibleInterface(window_->findChild<AnnouncementBox*>())->text(QAccessible::Name),
                 texts.last());
        // Shown again for each text after the first (a reader speaks a notification as it is shown).
        QCOMPARE(shows.count, texts.size() - 1);
        QCOMPARE(window_->grab().toImage(), before);
        QCOMPARE(window_->childAt(0, 0), window_->centralWidget());
    }
};

QTEST_MAIN(AnnouncerTest)
#include "test_announcer.moc"
