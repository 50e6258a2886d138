#include "arrowwindow.h"

#include "arrowrules.h"

namespace arrows {

using namespace formkit;

namespace {
const QColor kWhite = rgb(255, 255, 255);
const QColor kGrey = rgb(100, 100, 100);
}  // namespace

ArrowWindow::ArrowWindow(Runtime runtime)
    : Form(runtime, {.caption = "dido", .clientWidth = 10050, .clientHeight = 5415, .keyPreview = true}),
      Timer3(*this, {.interval = 1, .enabled = true}),
      Timer2(*this, {.interval = 1000}),
      Text1(*this, {.text = "1", .rect = {9240, 4830, 495, 330}, .font = FontSpec{11.25, true}, .align = Qt::AlignRight, .maxLength = 2}),
      Timer1(*this, {.interval = 1000}),
      lvlabel(*this, {.caption = "Lv.", .rect = {7440, 360, 975, 735}, .font = FontSpec{36}, .visible = false}),
      Label1(*this, {.caption = "Lv.", .rect = {8880, 4920, 360, 240}, .font = FontSpec{12, true}, .back = kWhite, .autoSize = true}),
      // The title changes colour every millisecond; drawing it every other screen
      // refresh keeps the title screen light on the processor.
      title(*this, {.caption = "push \"S\"key!!", .rect = {5520, 3360, 4155, 720}, .font = FontSpec{36}, .back = kWhite,
                    .autoSize = true, .colourDrawFrames = 2}),
      // Levels such as 0.5 or 100 are wider than the box: shown whole in a smaller face.
      lv(*this, {.caption = "00", .rect = {8280, 360, 975, 735}, .font = FontSpec{36, true, true}, .fore = rgb(0, 0, 255),
                 .visible = false, .align = Qt::AlignHCenter, .showWhole = true}),
      // A long sequence wraps and shrinks so that every arrow stays in sight.
      nyuryoku(*this, {.caption = "", .rect = {120, 4200, 9855, 615}, .font = FontSpec{26.25, true}, .back = rgb(192, 192, 192),
                       .border = true, .visible = false, .showWhole = true}),
      yajirusi(*this, {.caption = "\u2191\u2193\u2192\u2190", .rect = {120, 2040, 9735, 615}, .font = FontSpec{24}, .back = kWhite,
                       .border = true, .visible = false, .showWhole = true})
{
    setFocusOrder({&Text1});
    Timer3.onTick = [this] { Timer3_Tick(); };
    Timer1.onTick = [this] { Timer1_Tick(); };
    Timer2.onTick = [this] { Timer2_Tick(); };
}

void ArrowWindow::Form_Load()
{
    startAllowed = true;
    setBackColor(kWhite);
    yajirusi.setCaption({});
    hideTicks = 0;
}

void ArrowWindow::Timer3_Tick()
{
    colourStep = std::int16_t(nextColourStep(colourStep));
    title.setForeColor(titleColour(colourStep));
}

void ArrowWindow::Form_KeyDown(int keyCode, Qt::KeyboardModifiers)
{
    switch (keyCode) {
    case 83:
        if (startAllowed)
            start();
        break;
    case 32:
        judge();
        break;
    case 37:
    case 38:
    case 39:
    case 40:
        typeArrow(keyCode);
        break;
    default:
        break;
    }
}

void ArrowWindow::start()
{
    // The game starts once; the title screen never comes back.
    startAllowed = false;
    lv.setVisible(true);
    yajirusi.setVisible(true);
    nyuryoku.setVisible(true);
    Timer3.setEnabled(false);
    title.setVisible(false);
    Label1.setVisible(false);
    Text1.setVisible(false);
    lvlabel.setVisible(true);
    // Read now, in the key-down, before the S itself reaches the box.
    lv.setNumber(lenientNumber(Text1.text()));
    Timer1.setEnabled(true);
    setBackColor(kGrey);
    lv.setBackColor(kGrey);
    lvlabel.setBackColor(kGrey);
}

void ArrowWindow::Timer1_Tick()
{
    services().randomize();
    lastArrow = std::int16_t(arrowNumber(services().rnd()));
    yajirusi.setCaption(yajirusi.caption() + arrowText(lastArrow));
    if (sequenceComplete(yajirusi.caption().size(), lv.number())) {
        Timer2.setEnabled(true);
        Timer1.setEnabled(false);
    }
}

void ArrowWindow::Timer2_Tick()
{
    ++hideTicks;
    if (hideTicks != 3)
        return;
    // The arrows stay in the caption, drawn in the colour of the ground.
    yajirusi.setBackColor(yajirusi.foreColor());
    nyuryoku.setBackColor(kWhite);
    inputOpen = true;
    Timer2.setEnabled(false);
}

void ArrowWindow::typeArrow(int keyCode)
{
    if (!inputOpen)
        return;
    nyuryoku.setCaption(nyuryoku.caption() + arrowOfKey(keyCode));
}

void ArrowWindow::judge()
{
    if (!inputOpen)
        return;
    // Closed before the box goes up, so that nothing can add to or judge this answer again.
    inputOpen = false;
    const bool right = textCompare(yajirusi.caption(), nyuryoku.caption()) == 0;
    services().messageBox(this, right ? QStringLiteral("Next!") : QStringLiteral("Miss!"));
    nyuryoku.setCaption({});
    yajirusi.setCaption({});
    if (right)
        lv.setNumber(lv.number() + 1);
    nyuryoku.setBackColor(rgb(0, 0, 0));
    yajirusi.setBackColor(kWhite);
    // Nothing runs while the box is up; the next turn's first arrow comes a second after it.
    Timer1.setEnabled(true);
    hideTicks = 0;
}

}  // namespace arrows
