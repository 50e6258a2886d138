// SPDX-License-Identifier: MIT
#pragma once
// The rules of roded that need no window: the word table and its draw, and what
// a match is worth, the tint it leaves and the speed it gives.

#include <QColor>
#include <QString>
#include <QStringList>

namespace typing {

/// The word whose commit starts the game.
inline const QString kStartWord = QStringLiteral("スタート");

/// The lives a game starts with; the miss that takes the last one ends the game.
constexpr int kLives = 6;

/// The rows step on every kRowTick milliseconds, each by its speed in twips.
constexpr int kRowTick = 10;

/// The speed a row starts at, and falls back to after a miss.
constexpr int kLowestSpeed = 10;

/// How long a miss holds the program still, in milliseconds.
constexpr int kMissPause = 1000;

/// How many indexes the word draw can give: 0 to 40.
constexpr int kWordCount = 41;

/// The most the box holds. Far more than the longest text the box is ever compared
/// with (a word of the table, the start word, the seven hyphens of the rows before
/// the start), so no match is lost; and a short text keeps every key cheap when keys
/// come faster than a long one could be laid out again, so the rows keep moving.
constexpr int kBoxLength = 64;

/// The word table index for a draw r, 0 <= r < 1: the whole part of r x 41.
int wordIndexFor(float r);

/// The word at a table index from 0 to 40; never empty.
QString tableWord(int index);

/// A match scores kBasePoints, and kBonusPoints more from each of the two speeds.
constexpr int kBasePoints = 100;
constexpr int kBonusPoints = 100;
constexpr int kFastSpeed = 50;
constexpr int kFastestSpeed = 100;

/// Each match makes its row kSpeedStep faster, up to kTopSpeed.
constexpr int kSpeedStep = 10;
constexpr int kTopSpeed = 240;

/// Points of a match at speed s before it: 100 up to 40, 200 from 50, 300 from 100.
int pointsForSpeed(int speed);

/// Back colour of a row matched at speed s: the base colour less s in green and blue.
QColor matchTint(int baseRed, int baseGreen, int baseBlue, int speed);

/// Speed after a match at speed s: s + 10, held at 240.
int nextSpeed(int speed);

/// The readings in hiragana of a table word or of the start word; none for any other text.
QStringList readingsOf(const QString& word);

/// What the status key says, in kana: before the start, that スタート starts the game;
/// during play the rows' words by their readings, nearest the end line first; then the
/// stars left and the score.
QString statusPhrase(bool started, const QStringList& wordsNearestFirst, int stars, const QString& score);

/// What the tip at the box tells a player whose input method is off: the key that
/// switches it on, or fcitx5's and ibus's keys both when the input method is not known.
QString inputMethodOffHint(const QString& switchKey);

// What a screen reader is told, in kana and digits: Debian's Japanese voice reads
// no kanji, so each word is said by its reading.

/// A table word or the start word as it is said: its first reading; any other text as it is.
QString spokenWord(const QString& word);

/// At the start: the four rows' words ("すたーと。りょうり、かみなり、…").
QString spokenStart(const QStringList& words);

// In play every phrase is about a second at most, as the rows come faster than
// more could be said: a word said is a word to type.

/// A match: the word or words that came in its place ("ちしき"; the bell tells the match).
QString spokenMatch(const QStringList& newWords);

/// The row nearest the end line, once it has come most of the way: its word ("ちしき").
QString spokenNearEnd(const QString& word);

/// The misses of one moment, as one phrase, with the lives left ("みす 4"); the
/// rows start again with the words they had.
QString spokenMisses(int livesLeft);

/// The tip of inputMethodOffHint as it is said, the keys' names in kana.
QString spokenInputMethodOffHint(const QString& switchKey);

/// What the first closing message stands for, said after it: its kana and kanji
/// are drawn to look like ゲーム終了.
inline const QString kGameOverMeaning = QStringLiteral("げーむしゅうりょう");

}  // namespace typing
