// SPDX-License-Identifier: MIT
#pragma once
// Services for tests: record what a game showed and rang, answer every message
// box at once, and hand out the draws a test asks for.

#include "formkit/services.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace formkit::testing {

class TestServices final : public Services {
public:
    void messageBox(QWidget* owner, const QString& text) override;
    void beep() override { ++beeps; }
    void end() override { ++ends; }
    void randomize() override;
    float rnd() override;
    QString inputMethodSwitchKey() const override { return switchKey; }

    /// Draws handed out before any generated one, in order.
    void queueDraws(std::initializer_list<float> draws) { queued.insert(queued.end(), draws); }

    QStringList messages;  ///< texts of the message boxes, in order
    int beeps = 0;
    int ends = 0;
    int reseeds = 0;
    std::deque<float> queued;
    /// What inputMethodSwitchKey() answers: fcitx5's key unless a test says otherwise.
    QString switchKey = QStringLiteral("Ctrl+Space");
    /// Runs while a message box is "up", before it is dismissed.
    std::function<void(const QString&)> whileMessageShown;

private:
    Generator generator_;
};

}  // namespace formkit::testing
