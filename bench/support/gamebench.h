// SPDX-License-Identifier: MIT
#pragma once
// main() of a game's bench program: the game's own start-up (formkit::run with
// the same window class and game library as the program), with a probe
// attached, and a player's input delivered to the window's controls.

#include "probe.h"

#include "formkit/app.h"

#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

namespace bench {

/// A state of a game: brings the window there and calls ready() once it is.
template <class MainWindow>
using GameDriver = std::function<void(MainWindow& window, std::function<void()> ready)>;

/// Runs a game exactly as its program does (formkit::run), with a probe
/// attached to the main window just before it is first shown.
/// The bench's own arguments ("startup", or "state NAME") are taken off the command
/// line first: the game's start-up refuses arguments it does not know.
template <class MainWindow>
int runGame(int argc, char** argv, const QString& programName, std::map<QString, GameDriver<MainWindow>> states)
{
    QStringList benchArguments;
    int taken = 0;
    if (argc > 1) {
        taken = std::string_view(argv[1]) == "state" && argc > 2 ? 2 : 1;
        for (int i = 1; i <= taken; ++i)
            benchArguments << QString::fromLocal8Bit(argv[i]);
    }
    std::vector<char*> gameArgv{argv[0]};
    gameArgv.insert(gameArgv.end(), argv + 1 + taken, argv + argc);
    gameArgv.push_back(nullptr);
    return formkit::run<MainWindow>(
        int(gameArgv.size()) - 1, gameArgv.data(), programName, [&states, &benchArguments](MainWindow& window) {
            Drivers drivers;
            for (auto& [name, drive] : states)
                drivers[name] = [&window, drive](std::function<void()> ready) { drive(window, std::move(ready)); };
            new Probe(window, std::move(drivers), benchArguments);  // owned by the window
        });
}

/// A left click in the middle of a widget, as the mouse delivers it.
void click(QWidget* widget);
/// A key pressed and released on the window's focused control (or the window).
void pressKey(QWidget& window, Qt::Key key, const QString& text = {});
/// A word committed by the input method into a text box.
void commitText(QWidget* box, const QString& text);

}  // namespace bench
