// SPDX-License-Identifier: MIT
// The services beside the windows: the input method's switching key and the message box.
#include "samplewindows.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

using namespace formkit;
using namespace formkit::testing;

class ServicesTest : public QObject {
    Q_OBJECT
private slots:
    void switchKeyFollowsTheInputMethodQtIsTold_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("modules");
        QTest::addColumn<QString>("xModifiers");
        QTest::addColumn<QString>("key");
        // clang-format off
        QTest::newRow("fcitx") << "fcitx" << "" << "" << "Ctrl+Space";
        QTest::newRow("fcitx5") << "fcitx5" << "" << "@im=ibus" << "Ctrl+Space";
        QTest::newRow("ibus") << "ibus" << "" << "" << "Super+Space";
        QTest::newRow("module before modules") << "ibus" << "fcitx" << "" << "Super+Space";
        QTest::newRow("first known of modules") << "" << "wayland;ibus;fcitx" << "" << "Super+Space";
        QTest::newRow("X modifiers") << "" << "" << "@im=fcitx" << "Ctrl+Space";
        QTest::newRow("another module") << "compose" << "" << "@im=ibus" << "";
        QTest::newRow("none") << "" << "" << "" << "";
        // clang-format on
    }

    void switchKeyFollowsTheInputMethodQtIsTold()
    {
        QFETCH(QString, module);
        QFETCH(QString, modules);
        QFETCH(QString, xModifiers);
        QFETCH(QString, key);
        QCOMPARE(switchKeyFor(module, modules, xModifiers), key);
    }

    // Mozc under ibus is turned on by its Hiragana mode, not by switching the input source.
    void inputMethodOnFollowsIbusEngine_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("how");
        const QString hiragana = QStringLiteral("ひらがなキーか、入力メニューの「ひらがな」");
        QTest::newRow("Mozc") << "Super+Space" << "mozc-jp" << hiragana;
        QTest::newRow("the plain keyboard") << "Super+Space" << "xkb:us::eng" << "Super+Space";
        QTest::newRow("ibus not answering") << "Super+Space" << "" << "Super+Space";
        QTest::newRow("fcitx5") << "Ctrl+Space" << "mozc-jp" << "Ctrl+Space";
    }

    void inputMethodOnFollowsIbusEngine()
    {
        QFETCH(QString, key);
        QFETCH(QString, engine);
        QFETCH(QString, how);
        QCOMPARE(inputMethodOnWith(key, engine), how);
    }

    void messageBoxDescriptionFollowsTheQtItRunsOn_data()
    {
        QTest::addColumn<QString>("qt");
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<QString>("description");
        // clang-format off
        QTest::newRow("6.4, a meaning") << "6.4.2" << "ゲーム終了" << "ゲーム終了";
        QTest::newRow("6.4, none") << "6.4.2" << "" << "";
        QTest::newRow("6.7") << "6.7.3" << "ゲーム終了" << "ゲーム終了";
        QTest::newRow("6.8, a meaning") << "6.8.0" << "ゲーム終了" << "げ～む、ゲーム終了";
        QTest::newRow("6.8, none") << "6.8.2" << "" << "げ～む";
        QTest::newRow("7.0") << "7.0.0" << "" << "げ～む";
        // clang-format on
    }

    void messageBoxDescriptionFollowsTheQtItRunsOn()
    {
        QFETCH(QString, qt);
        QFETCH(QString, meaning);
        QFETCH(QString, description);
        QCOMPARE(messageBoxDescription(QStringLiteral("げ～む"), meaning, QVersionNumber::fromString(qt)), description);
    }

    void messageBoxIsWideEnoughForItsTitleWithTextAndButtonCentred_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("dido") << "dido" << "Next!";
        QTest::newRow("roded") << "roded" << "Game Over";
        QTest::newRow("long title") << "a title that is long" << "!";
        // clang-format on
    }

    void messageBoxIsWideEnoughForItsTitleWithTextAndButtonCentred()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        TestRuntime rt;
        Sample w(rt.runtime());
        w.setWindowTitle(title);
        w.show();
        const auto box = makeMessageBox(&w, text);
        box->show();
        QCOMPARE(box->windowTitle(), title);
        // The title in a bold face beside room for three buttons of at least 20 pixels.
        QFont bold = QApplication::font();
        bold.setBold(true);
        QVERIFY2(box->width() >= QFontMetrics(bold).horizontalAdvance(title) + 3 * 20,
                 qPrintable(QString::number(box->width())));
        const QLabel* label = nullptr;
        for (const QLabel* shown : box->findChildren<QLabel*>())
            if (shown->text() == text)
                label = shown;
        QVERIFY(label);
        QFontMetrics metrics(label->font());
        const QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(), metrics.size(0, text),
                                                label->contentsRect());
        QVERIFY(std::abs(label->mapTo(box.get(), drawn.center()).x() - box->width() / 2) <= 3);
        const auto buttons = box->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), qsizetype(1));
        QVERIFY(std::abs(buttons[0]->mapTo(box.get(), buttons[0]->rect().center()).x() - box->width() / 2) <= 3);
        box->close();
    }
};

FORMKIT_TEST_MAIN(ServicesTest)
#include "test_services.moc"
