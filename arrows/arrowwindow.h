#pragma once
// Form1 of dido: the title screen with its animated title and the level box,
// and the play screen with the level, the arrow row and the answer row.
// The level is the caption of lv, the sequence that of yajirusi, the answer
// that of nyuryoku.

#include "formkit/controls.h"
#include "formkit/label.h"
#include "formkit/timer.h"

#include <cstdint>

namespace arrows {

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

    std::int16_t colourStep = 0;
    bool startAllowed = false;
    std::int16_t lastArrow = 0;
    std::int16_t hideTicks = 0;
    bool inputOpen = false;

protected:
    void Form_Load() override;
    void Form_KeyDown(int keyCode, Qt::KeyboardModifiers modifiers) override;

private:
    void Timer3_Tick();
    void Timer1_Tick();
    void Timer2_Tick();
    void start();
    void layOutTurn();
    void typeArrow(int keyCode);
    void judge();
};

}  // namespace arrows
