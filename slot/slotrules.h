// SPDX-License-Identifier: MIT
#pragma once
// The slot machine's rules: its numbers, and the paying rules from the three
// reel captions and the bet.

#include <QString>

#include <array>

namespace slot {

/// The money the window opens with.
constexpr int kStartingMoney = 100;

/// The bets are 1 to kHighestBet, one option button each.
constexpr int kHighestBet = 5;

/// The digits the three reels show when the window opens.
constexpr std::array<int, 3> kOpeningReels{1, 2, 3};

/// Each spinning reel steps on by one every kReelTick milliseconds.
constexpr int kReelTick = 65;

/// A reel counts 1 to 9: the step that would show kReelWrapsAt shows kReelWrapsTo instead.
constexpr int kReelWrapsAt = 10;
constexpr int kReelWrapsTo = 1;

/// What each paying rule multiplies the bet by; the paytable shows the same numbers.
constexpr int kEqualDigitsFactor = 50;  ///< three equal digits other than the seven
constexpr int kThreeSevensFactor = 70;  ///< three sevens
constexpr int kRunFactor = 60;  ///< three ascending consecutive digits
/// The digit that pays more when it shows on all three reels.
constexpr int kLuckyDigit = 7;

/// What the third stop writes to the payout, or 0 when no rule pays:
/// three equal digits other than 7 pay 50 x bet, three sevens 70 x bet,
/// three ascending consecutive digits 60 x bet.
int payout(const QString& reel1, const QString& reel2, const QString& reel3, int bet);

// What a screen reader is told, in kana and digits: Debian's Japanese voice reads no kanji.

/// At スタート: the money and the bet ("しょじきん 95、かけきん 5").
QString spokenMoney(const QString& money, int bet);

/// The paying rule's name as it is said, from what it multiplied the bet by
/// ("ぞろめ", "すりーせぶん", "すうじつづき"); empty for any other factor.
QString spokenRuleName(int factor);

/// At the third stop: the three digits and what they won ("7、7、7、すりーせぶん、
/// しはらい 350", or "3、5、8、はずれ" when nothing is paid or nothing was bet).
QString spokenResult(const QString& reel1, const QString& reel2, const QString& reel3, int paid, int bet);

/// What スタート says when it is pressed while the reels still turn.
QString reelsTurningPhrase();

/// What the status key says, in kana: the money, the bet, the payout of the last spin
/// and what the machine waits for: スタート when no reel turns (reelsTurning 0), else
/// the stop of the leftmost reel still turning (3, 2 or 1 reels left).
QString statusPhrase(const QString& money, int bet, const QString& payout, int reelsTurning);

}  // namespace slot
