#include "app.h"

#include "look.h"

namespace formkit {

void initialise(const QString& programName)
{
    QApplication::setApplicationName(programName);
    installFontSubstitutes();
    QApplication::setFont(defaultWindowFont());
}

}  // namespace formkit
