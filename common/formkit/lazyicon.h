// SPDX-License-Identifier: MIT
#pragma once
// An icon of PNG files of known sizes that reads each file only when a pixmap
// of about its size is first asked for.

#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>
#include <utility>

namespace formkit {

/// The icon of the given files, each with the size of the image it holds. Sizes,
/// picks and scaling are those of QIcon::addFile; only the reading waits. Most
/// platforms never draw a window icon, and reading every file up front costs each
/// start the scan of Qt's image plugins and every decode.
QIcon lazyFileIcon(const QList<std::pair<QSize, QString>>& files);

}  // namespace formkit
