// SPDX-License-Identifier: MIT
// The floor of Qt itself: a Qt Widgets window with one label of Japanese text
// in the gothic face, and nothing of ours but the probe that times it. The
// games are measured against it; bench_baseline (the same window, started the
// way the games start) shows what our start-up adds before any game window.
//
// Its states draw what a game's busiest state draws, with Qt alone and no game
// behind it, for the CPU of each state to be set beside them:
//   recolour  the label's colour stepped every 17 ms (dido's title)
//   reels     three reels of one 96 px digit each, stepped every 65 ms (Pelkora spinning)
//   rows      four framed words moved along every 10 ms (roded's rows)
//   jumps     three targets jumping every 800, 1000 and 1200 ms, a count every second (dozi)
//   steps     one arrow more every second (dido's showing phase)
// A size after the state (bench_bare state idle 683x319) makes the window that
// size from the start: the floor of a game's window of that size.

#include "support/probe.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <array>
#include <memory>
#include <vector>

namespace {
QFont gothic(int pixels, int stretch = 100)
{
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(pixels);
    if (stretch != 100)
        font.setStretch(stretch);
    return font;
}

QLabel* framedLabel(QWidget* parent, const QString& text, const QFont& font, const QRect& place)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}

// Timers and labels of one drawing, made when its state is asked for.
struct Drawing {
    std::vector<std::unique_ptr<QTimer>> timers;
    QTimer* every(int ms, QObject* context, std::function<void()> step)
    {
        auto& timer = timers.emplace_back(std::make_unique<QTimer>());
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, context, std::move(step));
        timer->start(ms);
        return timer.get();
    }
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    QLabel label(QStringLiteral("日本語のラベル"), &window);
    label.setFont(gothic(21));  // 15.75 points at 96 dpi, as the games' labels
    label.move(16, 16);
    window.resize(320, 120);
    if (argc > 3) {
        const QStringList size = QString::fromLocal8Bit(argv[3]).split(QLatin1Char('x'));
        if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0)
            window.resize(size[0].toInt(), size[1].toInt());
    }
    Drawing drawing;
    int step = 0;
    const auto grow = [&window](int width, int height) {
        window.resize(std::max(window.width(), width), std::max(window.height(), height));
    };
    bench::Probe probe(
        window,
        {{QStringLiteral("idle"), [](auto ready) { ready(); }},
         {QStringLiteral("recolour"),
          [&](auto ready) {
              drawing.every(17, &label, [&label, &step] {
                  step = step % 250 + 5;
                  QPalette palette = label.palette();
                  palette.setColor(QPalette::WindowText, QColor(step, step, 255 - step));
                  label.setPalette(palette);
              });
              ready();
          }},
         {QStringLiteral("reels"),
          [&](auto ready) {
              grow(312, 335);
              for (int i = 0; i < 3; ++i) {
                  QLabel* reel = framedLabel(&window, QString::number(i + 1), gothic(96, 71),
                                             QRect(56 + 72 * i, 16, 48, 97));
                  reel->show();
                  drawing.every(65, reel, [reel] { reel->setText(QString::number(reel->text().toInt() % 9 + 1)); });
              }
              ready();
          }},
         {QStringLiteral("rows"),
          [&](auto ready) {
              grow(683, 319);
              for (int i = 0; i < 4; ++i) {
                  QLabel* row = framedLabel(&window, QStringLiteral("スタート"), gothic(27), QRect(0, 24 + 48 * i, 120, 31));
                  row->show();
                  drawing.every(10, row, [row, &window, i] {
                      const int x = row->x() + 4 + i;
                      row->move(x > window.width() ? -row->width() : x, row->y());
                  });
              }
              ready();
          }},
         {QStringLiteral("jumps"),
          [&](auto ready) {
              grow(446, 374);
              const std::array<int, 3> every{800, 1000, 1200};
              for (int i = 0; i < 3; ++i) {
                  auto* target = new QLabel(QString(QChar(u"蝿蚊蜂"[i])), &window);
                  target->setFont(gothic(37, 100));
                  target->setGeometry(16 + 100 * i, 120, 39, 37);
                  target->show();
                  drawing.every(every[std::size_t(i)], target, [target, i, &step] {
                      step = (step * 1103515245 + 12345 + i) & 0x7fffffff;
                      target->move(16 + step % 340, 112 + (step / 340) % 200);
                  });
              }
              auto* count = framedLabel(&window, QStringLiteral("30"), gothic(48), QRect(168, 40, 64, 64));
              count->show();
              drawing.every(1000, count,
                            [count] { count->setText(QString::number((count->text().toInt() + 29) % 30)); });
              ready();
          }},
         {QStringLiteral("steps"),
          [&](auto ready) {
              grow(670, 361);
              auto* arrows = new QLabel(&window);
              arrows->setFont(gothic(32));
              arrows->setGeometry(8, 200, 656, 41);
              arrows->show();
              drawing.every(1000, arrows, [arrows] {
                  QString text = arrows->text() + QChar(u"↑→↓←"[arrows->text().size() % 4]);
                  arrows->setText(text.size() > 20 ? QString() : text);
              });
              ready();
          }}});
    window.show();
    return app.exec();
}
