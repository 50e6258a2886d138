#include "app.h"

#include "lazyicon.h"
#include "look.h"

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
}

QTranslator* installQtTranslations(const QLocale& language)
{
    auto* translator = new QTranslator(qApp);
    if (!translator->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

QString applicationId(const QString& programName)
{
    return QStringLiteral(FORMKIT_APP_ID_PREFIX ".") + programName;
}

void setDesktopIdentity(const QString& programName)
{
    const QString id = applicationId(programName);
    QGuiApplication::setDesktopFileName(id);
    // packaging/CMakeLists.txt embeds each game's PNG icons under :/icons. They
    // are read when the window system asks for them: most never do.
    QList<std::pair<QSize, QString>> files;
    for (int size : {48, 256}) {
        const QString file = QStringLiteral(":/icons/%1x%1/%2.png").arg(size).arg(id);
        if (QFile::exists(file))
            files.append({QSize(size, size), file});
    }
    if (!files.isEmpty())
        QApplication::setWindowIcon(lazyFileIcon(files));
}

}  // namespace formkit
