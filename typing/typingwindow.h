// SPDX-License-Identifier: MIT
#pragma once
// Form1 of roded: four word rows drifting across a grey playfield, the lives,
// the score and the box the player types into. The score lives in its caption;
// the rows' words, speeds and the lives are kept with the window.
//
// The controls by their table names:
//   Picture1          the playfield; its width is the end line a row must not reach
//   Label1[0] to [3]  the four word rows, drifting right at their own speeds
//   Text1             the box the player types into; each change of its text is judged
//   Timer1            the rows' timer: moves every row, and a row at the end line is a miss
//   hp                the hint to type スタート, then the lives as stars (title Label4, "Hp")
//   Label3            the score (title Label2, すこあ)

#include "formkit/controls.h"
#include "formkit/label.h"
#include "formkit/timer.h"

#include <array>
#include <cstdint>

namespace typing {

/// Where a game stands: waiting for the start word, rows moving, or over (the
/// closing messages, then the end of the program).
enum class Phase { Waiting, Playing, GameOver };

class TypingWindow : public formkit::Form {
public:
    explicit TypingWindow(formkit::Runtime runtime);

    formkit::PictureBox Picture1;
    std::array<formkit::Label, 4> Label1;
    formkit::Label Label4;
    formkit::Label hp;
    formkit::Label Label2;
    formkit::Label Label3;
    formkit::TextBox Text1;
    formkit::Timer Timer1;

    /// The phase, from the rows' timer and the last miss.
    Phase phase() const;

    /// Each row's word, as its index in the word table.
    const std::array<std::int16_t, 4>& wordIndex() const { return wordIndex_; }
    /// Each row's speed in twips a tick.
    const std::array<std::int16_t, 4>& rowSpeed() const { return rowSpeed_; }
    /// The rows the text being judged has matched; all clear between changes of the box.
    const std::array<bool, 4>& rowMatched() const { return rowMatched_; }
    /// The lives left, shown as stars.
    std::int16_t lifeCount() const { return lifeCount_; }

protected:
    void Form_Load() override;
    void frameShown() override;
    QString statusPhrase() const override;

private:
    void Text1_Change();
    void renameQuietLabels() const;
    void Timer1_Tick();
    /// New words for all four rows, from one reseed.
    void WORDshow();
    /// Shows the tip at the box when it holds romaji of a word the player means to type.
    void hintIfInputMethodOff();
    /// Row i takes the word of the table that r picks, and its width follows it.
    void wordDraw(int i, float r);
    /// The row that will reach the end line first, at the speeds the rows have now.
    int rowNearestTheEnd() const;

    std::array<std::int16_t, 4> wordIndex_{};
    std::array<std::int16_t, 4> rowSpeed_{};
    std::array<bool, 4> rowMatched_{};
    /// Rows said to be near the end line on their way there; cleared as a row starts again.
    std::array<bool, 4> rowNearEnd_{};
    std::int16_t lifeCount_ = 0;
    /// Set by the last miss: from then on nothing but the closing messages happens.
    bool gameOver_ = false;
    /// What the window says to a screen reader, at the voice's pace.
    formkit::PacedSpeech speech_{this, time(), services()};
};

}  // namespace typing
