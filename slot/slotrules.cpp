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

QString spokenMoney(const QString& money, int bet)
{
    return QStringLiteral("しょじきん %1、かけきん %2").arg(money).arg(bet);
}

QString spokenRuleName(int factor)
{
    switch (factor) {
    case kEqualDigitsFactor: return QStringLiteral("ぞろめ");
    case kThreeSevensFactor: return QStringLiteral("すりーせぶん");
    case kRunFactor: return QStringLiteral("すうじつづき");
    }
    return {};
}

QString spokenResult(const QString& reel1, const QString& reel2, const QString& reel3, int paid, int bet)
{
    const QString digits = QStringLiteral("%1、%2、%3").arg(reel1, reel2, reel3);
    if (paid == 0 || bet == 0)
        return digits + QStringLiteral("、はずれ");
    return digits + QStringLiteral("、%1、しはらい %2").arg(spokenRuleName(paid / bet)).arg(paid);
}

QString reelsTurningPhrase() { return QStringLiteral("リールが まわっています"); }

QString statusPhrase(const QString& money, int bet, const QString& payout, int reelsTurning)
{
    QString next;
    switch (reelsTurning) {
    case 3: next = QStringLiteral("ひだりの リール"); break;
    case 2: next = QStringLiteral("まんなかの リール"); break;
    case 1: next = QStringLiteral("みぎの リール"); break;
    default: next = QStringLiteral("スタート"); break;
    }
    return QStringLiteral("しょじきん %1、かけきん %2、しはらい %3、つぎは %4").arg(money).arg(bet).arg(payout, next);
}

}  // namespace slot
