// SPDX-License-Identifier: MIT
// Start-up shared by the programs: Qt's own texts in the system's language.
#include "formkit/platform.h"
#include "formkit/qtsettings.h"
#include "formkit/startup.h"
#include "testing/gametest.h"

#include <QIcon>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTemporaryDir>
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

    // A start that reaches no display names the one it tried, as the platform
    // Qt picks (argument first, then QT_QPA_PLATFORM, then the session) reads it.
    void unreachableDisplayIsNamed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("said");
        const QString x = QStringLiteral("the X display \":99999\" cannot be reached");
        QTest::newRow("X by default") << QStringList() << QStringList{"DISPLAY=:99999"} << x;
        QTest::newRow("X named") << QStringList() << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:99999"} << x;
        QTest::newRow("X, -display wins") << QStringList{"-display", ":99999"} << QStringList{"DISPLAY=:0"} << x;
        QTest::newRow("X, none set") << QStringList() << QStringList()
                                     << "the X display (DISPLAY is not set) cannot be reached";
        QTest::newRow("Wayland socket") << QStringList()
                                        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=w-1",
                                                       "XDG_RUNTIME_DIR=/run/u"}
                                        << "the Wayland display \"w-1\" in \"/run/u\" cannot be reached";
        QTest::newRow("Wayland, default socket, options")
            << QStringList() << QStringList{"QT_QPA_PLATFORM=wayland-egl:nodecor", "XDG_RUNTIME_DIR=/run/u"}
            << "the Wayland display \"wayland-0\" in \"/run/u\" cannot be reached";
        QTest::newRow("Wayland path, no runtime folder")
            << QStringList() << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=/tmp/w"}
            << "the Wayland display \"/tmp/w\" cannot be reached";
        QTest::newRow("Wayland, no runtime folder")
            << QStringList() << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=w-1"}
            << "the Wayland display \"w-1\" (XDG_RUNTIME_DIR is not set) cannot be reached";
        QTest::newRow("Wayland session, X after it")
            << QStringList() << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_RUNTIME_DIR=/run/u", "DISPLAY=:99999"}
            << "neither the Wayland display \"wayland-0\" in \"/run/u\" nor the X display \":99999\" can be reached";
        QTest::newRow("GNOME's Wayland session, no XWayland: Wayland")
            << QStringList()
            << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=ubuntu:GNOME", "WAYLAND_DISPLAY=w-1",
                           "XDG_RUNTIME_DIR=/run/u"}
            << "neither the Wayland display \"w-1\" in \"/run/u\" nor the X display (DISPLAY is not set) can be "
               "reached";
        QTest::newRow("-platform wins") << QStringList{"-platform", "xcb"}
                                        << QStringList{"QT_QPA_PLATFORM=wayland", "DISPLAY=:99999"} << x;
        QTest::newRow("another platform") << QStringList() << QStringList{"QT_QPA_PLATFORM=vnc:size=800x600"}
                                          << "the display of Qt's \"vnc\" platform cannot be reached";
    }
    void unreachableDisplayIsNamed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, said);
        QProcessEnvironment env;
        for (const QString& entry : environment)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        QList<QByteArray> bytes{"game"};
        for (const QString& argument : arguments)
            bytes << argument.toLocal8Bit();
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        const int argc = int(argv.size());
        QCOMPARE(unreachableDisplay(startPlatforms(argc, argv.data(), env), argc, argv.data(), env), said);
    }

    // On GNOME's Wayland session a game chooses XWayland, Wayland after it, unless the
    // player chose; a start that reaches neither names both.
    void gnomeWaylandChoosesXWayland_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("chosen");
        const QStringList gnome{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME", "WAYLAND_DISPLAY=w-1",
                                "XDG_RUNTIME_DIR=/run/u", "DISPLAY=:99999"};
        const QString both = QStringLiteral("xcb;wayland");
        QTest::newRow("GNOME on Wayland") << QStringList() << gnome << both;
        QTest::newRow("Ubuntu's GNOME, by its session")
            << QStringList()
            << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_SESSION_DESKTOP=ubuntu-gnome", "DISPLAY=:1"} << both;
        QTest::newRow("no XWayland") << QStringList()
                                     << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME"}
                                     << QString();
        QTest::newRow("GNOME on X11") << QStringList()
                                      << QStringList{"XDG_SESSION_TYPE=x11", "XDG_CURRENT_DESKTOP=GNOME", "DISPLAY=:1"}
                                      << QString();
        QTest::newRow("another Wayland desktop")
            << QStringList() << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=KDE", "DISPLAY=:1"}
            << QString();
        QTest::newRow("the player's QT_QPA_PLATFORM") << QStringList() << (QStringList(gnome) << "QT_QPA_PLATFORM=wayland")
                                                      << QString();
        QTest::newRow("the player's -platform") << QStringList{"-platform", "wayland"} << gnome << QString();
        QTest::newRow("the player's --platform=") << QStringList{"--platform=wayland"} << gnome << QString();
    }
    void gnomeWaylandChoosesXWayland()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, chosen);
        QProcessEnvironment env;
        for (const QString& entry : environment)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        QList<QByteArray> bytes{"game"};
        for (const QString& argument : arguments)
            bytes << argument.toLocal8Bit();
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        const int argc = int(argv.size());
        QCOMPARE(platformForDesktop(argc, argv.data(), env), chosen);
        if (chosen.isEmpty())
            return;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), chosen);
        const QString said = unreachableDisplay(startPlatforms(argc, argv.data(), env), argc, argv.data(), env);
        QVERIFY2(said.startsWith(QLatin1String("neither the X display")) && said.contains(QLatin1String("Wayland display")),
                 qPrintable(said));
    }

    // The platforms are read from the plugin files' names: libq<name>.so, in any
    // case, files only; Qt's generic Wayland plugin answers to "wayland".
    void platformsAreTheirPluginFiles()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const char* name : {"libqxcb.so", "libqwayland-generic.so", "libQOffscreen.SO", "libqxcb.so.debug",
                                 "libqt.txt", "notlibqfoo.so", "libxcb.so"}) {
            QFile file(folder.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("libqfolder.so")));
        QByteArray game("game"), option("-platformpluginpath"), path = folder.path().toLocal8Bit();
        std::vector<char*> argv{game.data(), option.data(), path.data(), nullptr};
        // The given folder comes first, then Qt's own (the environment names none).
        QStringList expected{"Offscreen", "wayland", "xcb"};
        for (const QString& name : availablePlatforms(1, argv.data(), QProcessEnvironment())) {
            if (!expected.contains(name))
                expected << name;
        }
        QCOMPARE(availablePlatforms(3, argv.data(), QProcessEnvironment()), expected);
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
        // Carried as pixels ready for the window system: the pixels a pixmap of the PNG has.
        const QString png = QStringLiteral(":/icons/48x48/%1.png").arg(applicationId(QStringLiteral("Pelkora")));
        QCOMPARE(window.windowIcon().pixmap(48).toImage().convertToFormat(QImage::Format_ARGB32),
                 QPixmap(png).toImage().convertToFormat(QImage::Format_ARGB32));
        QApplication::setWindowIcon(QIcon());
    }
};

FORMKIT_TEST_MAIN(AppTest)
#include "test_app.moc"
