#pragma once
// Form1 of Pelkora: three reels, the bet chooser, start and stop buttons, the
// payout and the money. Every value lives in the captions.

#include "formkit/controls.h"
#include "formkit/label.h"
#include "formkit/singlewindow.h"
#include "formkit/timer.h"
#include "paytablewindow.h"

#include <array>

namespace slot {

class SlotWindow : public formkit::Form {
public:
    explicit SlotWindow(formkit::Runtime runtime);

    formkit::MenuItem mnu;
    formkit::Label Label1;
    formkit::Label Label2;
    formkit::Label Label3;
    formkit::CommandButton Command1;
    formkit::CommandButton Command2;
    formkit::CommandButton Command3;
    formkit::CommandButton Command4;
    formkit::Frame Frame1;
    formkit::OptionButton Option1;
    formkit::OptionButton Option2;
    formkit::OptionButton Option3;
    formkit::OptionButton Option4;
    formkit::OptionButton Option5;
    formkit::Label Label7;
    formkit::Label Label5;
    formkit::Label Label6;
    formkit::Label Label4;
    formkit::Timer Timer1;
    formkit::Timer Timer2;
    formkit::Timer Timer3;

    /// Form2, while it is open.
    PaytableWindow* paytable() const { return Form2.window(); }

protected:
    void Form_Load() override;

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void mnu_Click();
    static void reelTick(formkit::Label& reel);
    /// The option buttons in the order of their captions, bet 1 to bet 5.
    std::array<formkit::OptionButton*, 5> bets();

    formkit::SingleWindow<PaytableWindow> Form2;
};

}  // namespace slot
