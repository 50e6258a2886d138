// SPDX-License-Identifier: MIT
#pragma once
// The rules of dido that need no window: the four arrows, the title's colours
// and when a sequence is long enough.

#include <QColor>
#include <QString>

namespace arrows {

/// The key codes the window answers (Windows virtual-key codes): S starts, the
/// space bar hands the answer in, the arrow keys type it.
constexpr int kKeyS = 83;
constexpr int kKeySpace = 32;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;

/// The title's colour steps on every kTitleTick milliseconds (at most once a screen refresh).
constexpr int kTitleTick = 1;

/// A turn adds one arrow every kArrowInterval milliseconds.
constexpr int kArrowInterval = 1000;

/// Once the sequence is complete, the hide delay ticks every kHideTick milliseconds
/// and hides the arrows at its kHideTicks-th tick.
constexpr int kHideTick = 1000;
constexpr int kHideTicks = 3;

/// The arrow of a number drawn, 1 to 4: "↑", "↓", "→", "←".
QString arrowText(int number);

// What a screen reader is told, in kana and digits: Debian's Japanese voice reads no kanji.

/// An arrow ("↑" and the others) as it is said: "うえ", "した", "みぎ", "ひだり"; empty for any other text.
QString spokenArrow(const QString& arrow);

/// A turn begins: its level, as the level's caption gives it ("れべる 3").
QString spokenLevel(const QString& level);

/// The row has gone dark: how many arrows to type ("にゅうりょく 7こ").
QString spokenAnswerOpen(qsizetype arrows);

/// An arrow typed, with its place in the answer ("みぎ 2").
QString spokenTyped(const QString& arrow, qsizetype place);

/// The arrow number, 1 to 4, of a draw r with 0 <= r < 1.
int arrowNumber(float r);

/// The arrow an arrow key types (kKeyLeft to kKeyDown); empty for any other key.
QString arrowOfKey(int keyCode);

/// The title's colour steps by kColourStep up to kLastColourStep, then starts again.
constexpr int kColourStep = 5;
constexpr int kLastColourStep = 250;
/// The title's blue is kColourFull less the step, as its red and green are the step.
constexpr int kColourFull = 255;

/// A turn at a level shows kArrowsAboveLevel more arrows than the level.
constexpr int kArrowsAboveLevel = 4;

/// The title animation's next step: 5 to 250 in steps of 5, then round again.
int nextColourStep(int colourStep);

/// The title's colour at a step: from (5,5,250) through greys to (250,250,5).
QColor titleColour(int colourStep);

/// How many arrows a turn at a level shows: level + 4 rounded up, and at least one.
int turnLength(double level);

/// Whether a sequence of this many arrows is complete at a level: at least
/// level + 4 arrows, and never fewer than one.
bool sequenceComplete(qsizetype length, double level);

/// What the status key says on the title screen, in kana: S starts at the level in the box.
QString titleStatusPhrase(double level);

/// What the status key says during a turn, in kana: the level, and how many of the
/// turn's arrows have been shown (while they show) or typed (once the answer is open).
QString turnStatusPhrase(double level, qsizetype length, qsizetype shown, qsizetype typed, bool answering);

}  // namespace arrows
