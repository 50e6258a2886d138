#pragma once
// Form1 of dozi: three targets jumping about a grey playfield on timers of
// their own, the start button, the score, the time left and the best score.
// Every value lives in the captions; which timers run tells whether a game is on.

#include "formkit/controls.h"
#include "swatterrules.h"

namespace swatter {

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

private:
    void Command1_Click();
    void Timer4_Tick();
    /// The tick of a target's own timer: the target shows up at a new place.
    void jump(formkit::Label& target);
    /// The click of a target: it vanishes until its next jump and scores.
    void hit(formkit::Label& target, Target which);
};

}  // namespace swatter
