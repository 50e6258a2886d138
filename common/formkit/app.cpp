// SPDX-License-Identifier: MIT
#include "app.h"

#include "lazyicon.h"
#include "look.h"

#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <langinfo.h>

namespace formkit {

void initialise(const QString& programName)
{
    // Qt holds every text as Unicode, but Xlib writes the legacy X title property in
    // the C library's character set: in a locale without one for Japanese (LANG=C) a
    // title such as スロット would come out as garbled bytes. Characters are read as UTF-8.
    if (QByteArrayView(nl_langinfo(CODESET)) != "UTF-8")
        std::setlocale(LC_CTYPE, "C.UTF-8");
    QApplication::setApplicationName(programName);
    installFontSubstitutes();
    QApplication::setFont(defaultWindowFont());
    installQtTranslations(QLocale::system());
    keepLeftToRight();
}

void keepLeftToRight()
{
    // The window tables fix every place, from the left: a right-to-left language
    // (Qt's Arabic or Hebrew translation) or -reverse would move the menu to the
    // right and mirror the option buttons and frame titles. Set explicitly, the
    // direction stays when the translations' language change arrives.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

QTranslator* installQtTranslations(const QLocale& language)
{
    auto* translator = new QTranslator(qApp);
    if (!translator->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

// Desktop ids are lower case (AppStream asks it); the program keeps its own name.
QString applicationId(const QString& programName)
{
    return QStringLiteral(FORMKIT_APP_ID_PREFIX ".") + programName.toLower();
}

namespace {
// Sets the window icon just after the window's first frame: a call queued from
// its first paint event runs once that repaint has been flushed.
class IconAfterFirstFrame final : public QObject {
public:
    IconAfterFirstFrame(QWidget& window, QIcon icon) : QObject(&window), window_(window), icon_(std::move(icon))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_) {
            qApp->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QApplication::setWindowIcon(icon_);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
    QIcon icon_;
};
}  // namespace

void setDesktopIdentity(const QString& programName, QWidget* mainWindow)
{
    const QString id = applicationId(programName);
    QGuiApplication::setDesktopFileName(id);
    // packaging/CMakeLists.txt embeds each game's icons under :/icons, as pixels
    // ready for the window system (else as PNG). They are read when the window
    // system asks for them: on X11, as the icon is set.
    QList<std::pair<QSize, QString>> files;
    for (int size : {48, 256}) {
        for (const char* suffix : {"argb", "png"}) {
            const QString file = QStringLiteral(":/icons/%1x%1/%2.%3").arg(size).arg(id, QLatin1String(suffix));
            if (QFile::exists(file)) {
                files.append({QSize(size, size), file});
                break;
            }
        }
    }
    if (files.isEmpty())
        return;
    if (mainWindow)
        new IconAfterFirstFrame(*mainWindow, lazyFileIcon(files));  // owned by the window
    else
        QApplication::setWindowIcon(lazyFileIcon(files));
}

}  // namespace formkit
