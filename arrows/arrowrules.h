#pragma once
// The rules of dido that need no window: the four arrows, the title's colours
// and when a sequence is long enough.

#include <QColor>
#include <QString>

namespace arrows {

/// The arrow of a number drawn, 1 to 4: "↑", "↓", "→", "←".
QString arrowText(int number);

/// The arrow number, 1 to 4, of a draw r with 0 <= r < 1.
int arrowNumber(float r);

/// The arrow an arrow key types (virtual-key codes 37 to 40); empty for any other key.
QString arrowOfKey(int keyCode);

/// The title animation's next step: 5 to 250 in steps of 5, then round again.
int nextColourStep(int colourStep);

/// The title's colour at a step: from (5,5,250) through greys to (250,250,5).
QColor titleColour(int colourStep);

/// How many arrows a turn at a level shows: level + 4 rounded up, and at least one.
int turnLength(double level);

/// Whether a sequence of this many arrows is complete at a level: at least
/// level + 4 arrows, and never fewer than one.
bool sequenceComplete(qsizetype length, double level);

}  // namespace arrows
