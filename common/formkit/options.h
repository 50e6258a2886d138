// SPDX-License-Identifier: MIT
#pragma once
// The programs' command line: the games take nothing in play, but each answers
// --help and --version as every program in /usr/games does, before any window
// system is touched (so over ssh without a display too), and passes Qt's own
// options on to Qt.

#include <QString>
#include <QStringList>
#include <optional>

namespace formkit {

/// What the program prints and the status it ends with, instead of starting.
struct CommandLineAnswer {
    int status = 0;
    QString out;  ///< for stdout
    QString err;  ///< for stderr
};

/// Reads the arguments after the program's name. Nothing when the game is to
/// start (none, or only options Qt itself takes, such as -platform offscreen,
/// -style Fusion or --display :1); the help or the version with status 0; for
/// anything else an error and a usage line with status 2.
std::optional<CommandLineAnswer> answerCommandLine(const QString& programName, const QStringList& arguments);

/// The same for the program's own argv: prints the answer and returns its
/// status, or returns nothing when the game is to start.
std::optional<int> handleCommandLine(const QString& programName, int argc, char** argv);

}  // namespace formkit
