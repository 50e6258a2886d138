// SPDX-License-Identifier: MIT
#pragma once
// An icon of PNG files of known sizes that reads each file only when a pixmap
// of about its size is first asked for.

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <utility>

namespace formkit {

/// The icon of the given files, each with the size of the image it holds. Sizes,
/// picks and scaling are those of QIcon::addFile; only the reading waits. Most
/// platforms never draw a window icon, and reading every file up front costs each
/// start the scan of Qt's image plugins and every decode. A file named *.argb is
/// a resource of the image's pixels as the window system takes them (32-bit ARGB,
/// not premultiplied, row by row), stored uncompressed: it is used where it lies.
QIcon lazyFileIcon(const QList<std::pair<QSize, QString>>& files);

/// The image Qt's Fusion style draws a group box's frame from.
inline const QString kGroupBoxImage = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");

/// The group-box image's pixels as the build read them from Qt
/// (packaging/CMakeLists.txt, icon_pixels --sized), where the program carries them.
inline const QString kGroupBoxPixels = QStringLiteral(":/formkit/fusion_groupbox.argb");

/// The image of a resource written by icon_pixels --sized: its width and
/// height, then its pixels (ARGB32). Null where it holds none, or not as many
/// as it says.
QImage readSizedPixels(const QString& file);

/// Reads an image file as the given format and puts it in Qt's pixmap cache
/// where QPixmap(file) finds it, as if QPixmap had read the file itself, which
/// it does by detecting the format: loading every image-format plugin first.
/// Given a resource of the image's pixels (icon_pixels --sized) that holds
/// some, those are taken instead and nothing is decoded. False, and nothing
/// cached, where the file cannot be read as that format.
bool cacheImageFile(const QString& file, const char* format, const QString& pixels = {});

/// Has the application's style make its toolbar-extension icons (the overflow
/// button of a menu bar) only when one is first drawn. The style reads them
/// from files as each menu bar is made, and Qt's image reader then loads every
/// image-format plugin installed to ask which reads them; a menu bar wide
/// enough for its menus never shows the button. Call before the first menu bar.
void makeStyleIconsWhenDrawn();

}  // namespace formkit
