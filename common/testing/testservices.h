// SPDX-License-Identifier: MIT
#pragma once
// Services for tests: record what a game showed and rang, answer every message
// box at once, and hand out the draws a test asks for.

#include "formkit/services.h"
#include "manualclock.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace formkit::testing {

/// One text said to the screen reader.
struct Announcement {
    QString text;
    Urgency urgency = Urgency::Polite;
    bool operator==(const Announcement&) const = default;
};

class TestServices final : public Services {
public:
    void messageBox(QWidget* owner, const QString& text) override;
    void messageBox(QWidget* owner, const QString& text, const QString& meaning) override;
    void beep() override { ++beeps; }
    void announce(QWidget*, const QString& text) override { record(text, Urgency::Polite, 0); }
    void announceUrgently(QWidget*, const QString& text) override { record(text, Urgency::Urgent, 0); }
    void announceHeld(QWidget*, const QString& text, Urgency urgency, int heldMs) override
    {
        record(text, urgency, heldMs);
    }
    void end() override { ++ends; }
    void randomize() override;
    float rnd() override;
    QString inputMethodSwitchKey() const override { return switchKey; }

    /// Draws handed out before any generated one, in order.
    void queueDraws(std::initializer_list<float> draws) { queued.insert(queued.end(), draws); }

    QStringList messages;  ///< texts of the message boxes, in order
    QStringList messageMeanings;  ///< what a screen reader says after each box's text; empty for none
    std::vector<Announcement> announcements;  ///< what was said to the screen reader, in order
    /// Every text said, never cleared: when (by clock, if set) and how long it had waited for the voice.
    struct Said {
        QString text;
        std::int64_t at;
        int heldMs;
    };
    std::vector<Said> saidLog;
    const ManualClock* clock = nullptr;
    /// The texts announced since the last call, in order, and forgets them.
    QStringList takeAnnouncements();
    int beeps = 0;
    int ends = 0;
    int reseeds = 0;
    std::deque<float> queued;
    /// What inputMethodSwitchKey() answers: fcitx5's key unless a test says otherwise.
    QString switchKey = QStringLiteral("Ctrl+Space");
    /// Runs while a message box is "up", before it is dismissed.
    std::function<void(const QString&)> whileMessageShown;

private:
    void record(const QString& text, Urgency urgency, int heldMs)
    {
        announcements.push_back({text, urgency});
        saidLog.push_back({text, clock ? clock->now() : 0, heldMs});
    }
    Generator generator_;
};

}  // namespace formkit::testing
