// SPDX-License-Identifier: MIT
#pragma once
// The swatting game's rules that need no window: where a jump lands, what a
// hit scores, and how a game's score updates the best.

#include <QString>
#include <cstdint>

namespace swatter {

enum class Target { Fly, Mosquito, Bee };

/// A game lasts kGameSeconds, counted down one a kCountdownTick milliseconds.
constexpr int kGameSeconds = 30;
constexpr int kCountdownTick = 1000;

/// Each target jumps on a timer of its own, every so many milliseconds.
constexpr int kFlyJumpInterval = 1000;
constexpr int kMosquitoJumpInterval = 1200;
constexpr int kBeeJumpInterval = 800;

/// Farthest a target's top-left corner can land from the playfield's inner corner, in twips.
constexpr int kJumpWidth = 5400;
constexpr int kJumpHeight = 3500;

/// One coordinate of a jump from a draw 0 <= r < 1: the whole part of span x r + 1,
/// computed in double precision and cut towards minus infinity, so 1 to span.
std::int16_t jumpOffset(float r, int span);

struct Place {
    std::int16_t left;
    std::int16_t top;
};

/// Where a jump puts a target: left from the first draw, top from the second.
Place jumpPlace(float r1, float r2);

/// A target's key pressed while the target is away is a miss: the key swats nothing
/// until the target has jumped kDeadJumps times more, so the appearance after a miss
/// is lost to the keys. Keys pressed blindly score less than keys pressed on hearing.
constexpr int kDeadJumps = 2;
/// The rule of kDeadJumps as the playfield's description tells it, in kana for the voice.
QString keyMissRule();

/// What the status key says, in kana: during a game the time left and the score; between
/// games that スタート is awaited, with the score of the last game and the best.
QString statusPhrase(bool playing, const QString& timeLeft, const QString& score, const QString& best);

/// What one hit on each target scores.
constexpr int kFlyPoints = 400;
constexpr int kMosquitoPoints = 300;
constexpr int kBeePoints = 500;

/// What one hit on the target adds to the score.
int hitPoints(Target target);

/// The best score after a game: the game's score text when it is the higher number,
/// else the best as it was.
QString bestAfterGame(const QString& best, const QString& score);

// What a screen reader is told, in kana and digits: Debian's Japanese voice reads no kanji.

/// A target as it shows up: "はえ", "か", "はち".
QString spokenTarget(Target target);

/// The start of a game.
QString spokenStart();

/// The seconds left ("のこり 20 びょう").
QString spokenTimeLeft(int seconds);

/// The end: the score and the best ("しゅうりょう。とくてん 1200、はいすこあ 1200").
QString spokenGameOver(const QString& score, const QString& best);

}  // namespace swatter
