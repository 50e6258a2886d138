// SPDX-License-Identifier: MIT
// The floor of Qt itself: a Qt Widgets window with one label of Japanese text
// in the gothic face, and nothing of ours but the probe that times it. The
// games are measured against it; bench_baseline (the same window, started the
// way the games start) shows what our start-up adds before any game window.

#include "support/probe.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTimer>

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
    // "recolour": the label's colour stepped every 17 ms, as dido's title steps on screen.
    QTimer recolour;
    recolour.setTimerType(Qt::PreciseTimer);
    int step = 0;
    QObject::connect(&recolour, &QTimer::timeout, &label, [&label, &step] {
        step = step % 250 + 5;
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, QColor(step, step, 255 - step));
        label.setPalette(palette);
    });
    bench::Probe probe(window, {{QStringLiteral("idle"), [](auto ready) { ready(); }},
                                {QStringLiteral("recolour"), [&recolour](auto ready) {
                                     recolour.start(17);
                                     ready();
                                 }}});
    window.show();
    return app.exec();
}
