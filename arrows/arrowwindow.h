// SPDX-License-Identifier: MIT
#pragma once
// Form1 of dido: the title screen with its animated title and the level box,
// and the play screen with the level, the arrow row and the answer row.
// The level is the caption of lv, the sequence that of yajirusi, the answer
// that of nyuryoku.
//
// The controls by their table names:
//   title, Timer3   the title "push "S"key!!" and its colour animation
//   Text1           the starting level, read leniently by the S (title Label1, "Lv.")
//   lv              the level (title lvlabel, "Lv.")
//   yajirusi        the arrow row: the sequence shown, then blanked out in its own colour
//   nyuryoku        the answer row: the arrows typed back, judged at Space
//   Timer1          the arrow generator: one arrow a tick until the sequence is complete
//   Timer2          the hide delay: blanks the arrow row and opens the answer at its third tick

#include "formkit/controls.h"
#include "formkit/label.h"
#include "formkit/timer.h"

#include <cstdint>

namespace arrows {

/// Where the game stands: the title screen until S, then turn after turn: the
/// arrows shown one by one, the hide delay, the answer typed back, and its
/// judgement while the message is up.
enum class Phase { Title, Showing, HideDelay, Answering, Judging };

class ArrowWindow : public formkit::Form {
public:
    explicit ArrowWindow(formkit::Runtime runtime);

    formkit::Timer Timer3;
    formkit::Timer Timer2;
    formkit::TextBox Text1;
    formkit::Timer Timer1;
    formkit::Label lvlabel;
    formkit::Label Label1;
    formkit::Label title;
    formkit::Label lv;
    formkit::Label nyuryoku;
    formkit::Label yajirusi;

    /// The phase, from the start flag, the answer flag and the turn's timers.
    Phase phase() const;

    /// The title's colour step, 5 to 250; 0 before its first tick.
    std::int16_t colourStep() const { return colourStep_; }
    /// Whether S starts a game: on the title screen only.
    bool startAllowed() const { return startAllowed_; }
    /// The hide delay's ticks so far this turn.
    std::int16_t hideTicks() const { return hideTicks_; }
    /// Whether the answer takes arrows and Space.
    bool inputOpen() const { return inputOpen_; }

protected:
    void Form_Load() override;
    void Form_KeyDown(int keyCode, Qt::KeyboardModifiers modifiers) override;
    QString statusPhrase() const override;

private:
    void Timer3_Tick();
    void Timer1_Tick();
    void Timer2_Tick();
    void start();
    void layOutTurn();
    void typeArrow(int keyCode);
    void judge();

    std::int16_t colourStep_ = 0;
    bool startAllowed_ = false;
    std::int16_t hideTicks_ = 0;
    bool inputOpen_ = false;
    /// What the window says to a screen reader, at the voice's pace.
    formkit::PacedSpeech speech_{this, time(), services()};
};

}  // namespace arrows
