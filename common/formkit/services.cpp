#include "services.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <chrono>

namespace formkit {

void Generator::seed(std::uint64_t value)
{
    std::seed_seq seq{std::uint32_t(value), std::uint32_t(value >> 32)};
    engine_.seed(seq);
}

float Generator::next()
{
    // 24 bits fit a float's mantissa exactly, so the result never rounds up to 1.
    return float(engine_() >> 40) * (1.0f / 16777216.0f);
}

void QtServices::messageBox(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, owner ? owner->windowTitle() : QApplication::applicationName(), text,
                    QMessageBox::Ok, owner);
    box.exec();
}

void QtServices::beep() { bell_.ring(); }

void QtServices::end()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::exit(0);
}

void QtServices::randomize()
{
    // Nanoseconds plus a counter: two reseeds in the same instant still differ.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto nanos = std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    ++reseeds_;
    generator_.seed(nanos ^ (reseeds_ * 0x9E3779B97F4A7C15ull));
}

float QtServices::rnd() { return generator_.next(); }

}  // namespace formkit
