// SPDX-License-Identifier: MIT
// The floor of Qt itself: a Qt Widgets window with one label of Japanese text
// in the gothic face, and nothing of ours but the probe that times it. The
// games are measured against it; bench_baseline (the same window, started the
// way the games start) shows what our start-up adds before any game window.

#include "support/probe.h"

#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    QLabel label(QStringLiteral("日本語のラベル"), &window);
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(21);  // 15.75 points at 96 dpi, as the games' labels
    label.setFont(font);
    label.move(16, 16);
    window.resize(320, 120);
    bench::Probe probe(window, {{QStringLiteral("idle"), [](auto ready) { ready(); }}});
    window.show();
    return app.exec();
}
