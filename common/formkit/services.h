#pragma once
// The run-time services a game uses beside its windows: message box, beep,
// End and the random generator. Handed to each window; never called statically.

#include "bell.h"

#include <QString>
#include <cstdint>
#include <random>

class QWidget;

namespace formkit {

class Services {
public:
    virtual ~Services() = default;
    /// Modal box with the text and one OK button; returns when dismissed.
    virtual void messageBox(QWidget* owner, const QString& text) = 0;
    /// The system's default sound: the desktop's bell event sound where it has
    /// one. Returns at once; the sound follows.
    virtual void beep() = 0;
    /// Closes every window and stops the program with status 0. The caller
    /// returns from its handler at once.
    virtual void end() = 0;
    /// Reseeds the generator from the clock.
    virtual void randomize() = 0;
    /// The next draw r, 0 <= r < 1, evenly spread.
    virtual float rnd() = 0;
};

/// The generator behind the draws: 24 random bits scaled into [0, 1).
class Generator {
public:
    void seed(std::uint64_t value);
    float next();

private:
    std::mt19937_64 engine_{0};
};

/// The real services over Qt.
class QtServices final : public Services {
public:
    void messageBox(QWidget* owner, const QString& text) override;
    void beep() override;
    void end() override;
    void randomize() override;
    float rnd() override;

private:
    Generator generator_;
    std::uint64_t reseeds_ = 0;
    EventBell bell_;
};

}  // namespace formkit
