#pragma once
// The slot machine's paying rules, from the three reel captions and the bet.

#include <QString>

namespace slot {

/// What the third stop writes to the payout, or 0 when no rule pays:
/// three equal digits other than 7 pay 50 x bet, three sevens 70 x bet,
/// three ascending consecutive digits 60 x bet.
int payout(const QString& reel1, const QString& reel2, const QString& reel3, int bet);

}  // namespace slot
