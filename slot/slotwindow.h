// SPDX-License-Identifier: MIT
#pragma once
// Form1 of Pelkora: three reels, the bet chooser, start and stop buttons, the
// payout and the money. Every value lives in the captions.
//
// The controls by their table names:
//   Label1, Label2, Label3        the three reels, each showing one digit 1 to 9
//   Timer1, Timer2, Timer3        the reels' timers: a running timer is a spinning reel
//   Command4                      スタート: credits the payout, charges the bet, starts the reels
//   Command1, Command2, Command3  停: stop reel 1, 2, 3, only the next one shown; the third stop pays
//   Frame1, Option1 to Option5    掛け金: the bet, 1 to 5; during a spin only the chosen one shows
//   Label5                        the payout of the last spin, credited at the next start (title Label7)
//   Label4                        the money (title Label6)
//   mnu                           役(click): opens Form2, the paytable

#include "formkit/controls.h"
#include "formkit/label.h"
#include "formkit/singlewindow.h"
#include "formkit/timer.h"
#include "paytablewindow.h"
#include "slotrules.h"

#include <array>

namespace slot {

/// The reels' face: the gothic at 72 points, narrowed until every digit, centred,
/// keeps clear of its reel's borders. With searched, the stretch is looked for
/// by trying faces even where it is known for the face the game ships with.
formkit::FontSpec reelFont(bool searched = false);

/// Where a play stands: ready for a start, or spinning with three, two or one reels
/// still to stop.
enum class Phase { Ready, Spinning3, Spinning2, Spinning1 };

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

    /// The phase, from the reels' timers: the reels stop left to right.
    Phase phase() const;

    /// Form2, while it is open.
    PaytableWindow* paytable() const { return Form2.window(); }

protected:
    void Form_Load() override;
    QString statusPhrase() const override;

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void mnu_Click();
    static void reelTick(formkit::Label& reel);
    /// The option buttons in the order of their captions, bet 1 to bet 5.
    std::array<formkit::OptionButton*, kHighestBet> bets();
    /// The number of the selected bet option; 0 when none is selected.
    int selectedBet() const;

    formkit::SingleWindow<PaytableWindow> Form2;
    /// What the window says to a screen reader, at the voice's pace.
    formkit::PacedSpeech speech_{this, time(), services()};
};

}  // namespace slot
