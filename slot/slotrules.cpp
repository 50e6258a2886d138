// SPDX-License-Identifier: MIT
#include "slotrules.h"

#include "formkit/numbers.h"

namespace slot {

using formkit::captionNumber;
using formkit::textCompare;

int payout(const QString& reel1, const QString& reel2, const QString& reel3, int bet)
{
    const double d1 = captionNumber(reel1), d2 = captionNumber(reel2), d3 = captionNumber(reel3);
    const bool allEqual = textCompare(reel1, reel2) == 0 && textCompare(reel1, reel3) == 0;
    int paid = 0;
    // Each rule is tested in full; a later hit would replace an earlier one.
    if (d1 != kLuckyDigit && allEqual)
        paid = kEqualDigitsFactor * bet;
    if (d1 == kLuckyDigit && allEqual)
        paid = kThreeSevensFactor * bet;
    if (d1 + 1 == d2 && d2 + 1 == d3)
        paid = kRunFactor * bet;
    return paid;
}

QString reelsTurningPhrase() { return QStringLiteral("リールが まわっています"); }

}  // namespace slot
