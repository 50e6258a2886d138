// Start-up shared by the programs: Qt's own texts in the system's language.
#include "testing/gametest.h"

#include <QIcon>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTranslator>
#include <memory>

using namespace formkit;

namespace {

// The first entry of a text box's context menu, without its shortcut.
QString firstContextMenuText()
{
    QLineEdit box;
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    return menu->actions().value(0)->text().section(QLatin1Char('\t'), 0, 0);
}

}  // namespace

class AppTest : public QObject {
    Q_OBJECT

private slots:
    // The text box's context menu speaks the language Qt's translations are
    // loaded for; a language Qt has no translation for leaves Qt's English.
    void qtTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("undo");
        QTest::newRow("Japanese") << "ja_JP" << true << "元に戻す(&U)";
        QTest::newRow("Japanese, language only") << "ja" << true << "元に戻す(&U)";
        QTest::newRow("German") << "de_DE" << true << "&Rückgängig";
        QTest::newRow("C") << "C" << false << "&Undo";
    }
    void qtTextsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, found);
        QFETCH(QString, undo);
        QTranslator* translator = installQtTranslations(QLocale(language));
        QCOMPARE(translator != nullptr, found);
        const QString first = firstContextMenuText();
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QCOMPARE(first, undo);
    }

    // On a Japanese desktop the start-up alone gives Qt's own texts in Japanese
    // (test_app_japanese runs this with a Japanese locale).
    void japaneseDesktopGetsJapaneseQtTexts()
    {
        if (QLocale::system().language() != QLocale::Japanese)
            QSKIP("the system language is not Japanese");
        QCOMPARE(firstContextMenuText(), QStringLiteral("元に戻す(&U)"));
    }

    // The window icon reaches the window system only after the main window's
    // first frame; the desktop file name is there from the start.
    void windowIconIsSetOnceTheFirstFrameIsOut()
    {
        QWidget window;
        window.resize(100, 60);
        setDesktopIdentity(QStringLiteral("Pelkora"), &window);
        QCOMPARE(QGuiApplication::desktopFileName(), applicationId(QStringLiteral("Pelkora")));
        window.show();
        QVERIFY(QApplication::windowIcon().isNull());
        QTRY_VERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(QApplication::windowIcon().availableSizes(), (QList<QSize>{QSize(48, 48)}));
        QCOMPARE(window.windowIcon().pixmap(48).size(), QSize(48, 48));
        QApplication::setWindowIcon(QIcon());
    }
};

FORMKIT_TEST_MAIN(AppTest)
#include "test_app.moc"
