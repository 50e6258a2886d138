// SPDX-License-Identifier: MIT
#pragma once
// Form1 of dozi: three targets jumping about a grey playfield on timers of
// their own, the start button, the score, the time left and the best score.
// Every value lives in the captions; which timers run tells whether a game is on.
//
// The controls by their table names:
//   Command1                  スタート: starts a game, unless one is on
//   Picture1                  the grey playfield the targets jump about in
//   Label1, Label2, Label3    the fly 蝿, the mosquito 蚊 and the bee 蜂; a click swats
//   Timer1, Timer2, Timer3    their jump timers, in the same order
//   Timer4                    the countdown; while it runs a game is on
//   Label4                    the score (title Label5, 点)
//   Label6                    the time left (title Label7, Ｔｉｍｅ)
//   Label9                    the best score (title Label8, ハイスコア)
//
// From the keyboard, while a game is on, 1, 2 and 3 swat the fly, the mosquito
// and the bee where they show, as a click on them does. A key pressed while its
// target is away misses, and stays dead until that target has jumped twice more.

#include "formkit/controls.h"
#include "formkit/label.h"
#include "formkit/timer.h"
#include "swatterrules.h"

#include <array>
#include <cstdint>

namespace swatter {

/// Whether a game is on: waiting for the start (before the first game and between
/// games), or playing while the countdown runs.
enum class Phase { Waiting, Playing };

class SwatterWindow : public formkit::Form {
public:
    explicit SwatterWindow(formkit::Runtime runtime);

    formkit::CommandButton Command1;
    formkit::PictureBox Picture1;
    formkit::Label Label1;
    formkit::Label Label2;
    formkit::Label Label3;
    formkit::Label Label5;
    formkit::Label Label4;
    formkit::Label Label7;
    formkit::Label Label6;
    formkit::Label Label8;
    formkit::Label Label9;
    formkit::Timer Timer1;
    formkit::Timer Timer2;
    formkit::Timer Timer3;
    formkit::Timer Timer4;

    /// The phase, from the countdown timer.
    Phase phase() const;

    /// The jumps each target (fly, mosquito, bee) must still make before its key swats again.
    const std::array<std::int16_t, 3>& deadJumps() const { return deadJumps_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QString statusPhrase() const override;

private:
    void Command1_Click();
    void Timer4_Tick();
    /// The tick of a target's own timer: the target shows up at a new place.
    void jump(formkit::Label& target);
    /// A target's jump brings its key one jump nearer to swatting again after a miss.
    void keyJumped(Target which);
    /// The click of a target: it vanishes until its next jump and scores.
    void hit(formkit::Label& target, Target which);

    /// What the window says to a screen reader, at the voice's pace.
    formkit::PacedSpeech speech_{this, time(), services()};

    std::array<std::int16_t, 3> deadJumps_{};
};

}  // namespace swatter
