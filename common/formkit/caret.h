// SPDX-License-Identifier: MIT
#pragma once
// A text box's caret blinks while the player is at the keyboard and rests,
// shown steadily, once nothing has been typed or clicked for a while, so that
// a window left waiting wakes up for nothing.

#include "timesource.h"

#include <QObject>
#include <memory>

namespace formkit {

class CaretRest final : public QObject {
public:
    /// How long the caret blinks after the last key, composed text or click.
    static constexpr int kBlinkMs = 10000;

    /// Watches the program's input from now on; the caret rests kBlinkMs from now.
    explicit CaretRest(TimeSource& time);
    /// The caret blinks as the system says again.
    ~CaretRest() override;

    bool resting() const { return resting_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rest();
    void wake();

    std::unique_ptr<TimerDriver> timer_;
    int systemFlashTime_;
    bool resting_ = false;
};

}  // namespace formkit
