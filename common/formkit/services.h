// SPDX-License-Identifier: MIT
#pragma once
// The run-time services a game uses beside its windows: message box, beep,
// speech for a screen reader, End and the random generator. Handed to each
// window; never called statically.

#include "announcer.h"
#include "bell.h"

#include <QString>
#include <QVersionNumber>
#include <cstdint>
#include <memory>
#include <random>

class QMessageBox;
class QWidget;

namespace formkit {

class Services {
public:
    virtual ~Services() = default;
    /// Modal box with the text and one OK button; returns when dismissed.
    virtual void messageBox(QWidget* owner, const QString& text) = 0;
    /// The same box; a screen reader says meaning after the text (what a pun on
    /// the screen stands for).
    virtual void messageBox(QWidget* owner, const QString& text, const QString& meaning) = 0;
    /// The system's default sound: the desktop's bell event sound where it has
    /// one. Returns at once; the sound follows.
    virtual void beep() = 0;
    /// Says a short text to the screen reader, if one listens, after what it is
    /// saying; shows nothing. owner is the window the text is about.
    virtual void announce(QWidget* owner, const QString& text) = 0;
    /// The same, at once, cutting off what the screen reader is saying.
    virtual void announceUrgently(QWidget* owner, const QString& text) = 0;
    /// A text that waited heldMs for the voice to be free (PacedSpeech), said as
    /// announce or announceUrgently says it.
    virtual void announceHeld(QWidget* owner, const QString& text, Urgency urgency, int heldMs);
    /// Closes every window and stops the program with status 0. The caller
    /// returns from its handler at once.
    virtual void end() = 0;
    /// Reseeds the generator from the clock.
    virtual void randomize() = 0;
    /// The next draw r, 0 <= r < 1, evenly spread.
    virtual float rnd() = 0;
    /// The key that switches the Japanese input method on, as the player's desktop
    /// names it ("Ctrl+Space"); empty when the input method is not known.
    virtual QString inputMethodSwitchKey() const = 0;
};

/// The switching key of the input method Qt is told to use: QT_IM_MODULE, else the
/// first of QT_IM_MODULES that is fcitx or ibus, else XMODIFIERS' @im=. fcitx5 is
/// switched with Ctrl+Space, ibus as GNOME sets it up with Super+Space.
QString switchKeyFor(const QString& imModule, const QString& imModules, const QString& xModifiers);

/// What turns Japanese on, given the switching key and ibus's engine: Mozc under
/// ibus starts in direct input, where Super+Space would switch the input source
/// away; its Hiragana mode is turned on by the ひらがな key or the input menu.
QString inputMethodOnWith(const QString& switchKey, const QString& ibusEngine);

/// The generator behind the draws: 24 random bits scaled into [0, 1).
class Generator {
public:
    void seed(std::uint64_t value);
    float next();

private:
    std::mt19937_64 engine_{0};
};

/// The modal box the real services show: the text, one OK button, the owner's title,
/// and wide enough for a window manager to show that title whole; meaning, if any, is its accessible description.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* owner, const QString& text, const QString& meaning = QString());

/// A box's accessible description on the Qt the program runs on (runningQt): the
/// meaning, and before it the text where a screen reader reads a box by its title
/// and description alone (Orca 48 with Qt 6.8 and later).
QString messageBoxDescription(const QString& text, const QString& meaning, const QVersionNumber& runningQt);

/// The real services over Qt.
class QtServices final : public Services {
public:
    void messageBox(QWidget* owner, const QString& text) override;
    void messageBox(QWidget* owner, const QString& text, const QString& meaning) override;
    void beep() override;
    void announce(QWidget* owner, const QString& text) override;
    void announceUrgently(QWidget* owner, const QString& text) override;
    void end() override;
    void randomize() override;
    float rnd() override;
    /// From the environment the program was started in (switchKeyFor), and for ibus
    /// its engine (inputMethodOnWith).
    QString inputMethodSwitchKey() const override;

private:
    Generator generator_;
    std::uint64_t reseeds_ = 0;
    EventBell bell_;
};

}  // namespace formkit
