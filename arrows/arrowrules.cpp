// SPDX-License-Identifier: MIT
#include "arrowrules.h"

#include "formkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace arrows {

// Pure functions that hold the game's rules and phrases and keep no state. A random draw becomes a
// number and then an arrow character; a key code becomes the same character, so shown and typed
// rows can be compared as text. Spoken words are looked up from that character, so they follow any
// change to it.
QString spokenArrow(const QString& arrow)
{
    if (arrow == arrowText(1))
        return QStringLiteral("うえ");
    if (arrow == arrowText(2))
        return QStringLiteral("した");
    if (arrow == arrowText(3))
        return QStringLiteral("みぎ");
    if (arrow == arrowText(4))
        return QStringLiteral("ひだり");
    return {};
}

QString spokenLevel(const QString& level) { return QStringLiteral("れべる ") + level; }

QString spokenAnswerOpen(qsizetype arrows) { return QStringLiteral("にゅうりょく %1こ").arg(arrows); }

QString spokenTyped(const QString& arrow, qsizetype place)
{
    return QStringLiteral("%1 %2").arg(spokenArrow(arrow)).arg(place);
}

QString arrowText(int number)
{
    switch (number) {
    case 1: return QStringLiteral("\u2191");
    case 2: return QStringLiteral("\u2193");
    case 3: return QStringLiteral("\u2192");
    case 4: return QStringLiteral("\u2190");
    default: return {};
    }
}

// Four equal quarters: 0.25 gives floor(1.0) + 1 = 2. A draw of exactly 1 would give 5, for which
// arrowText returns an empty string.
int arrowNumber(float r) { return int(std::floor(double(r) * 4)) + 1; }

QString arrowOfKey(int keyCode)
{
    switch (keyCode) {
    case kKeyUp: return arrowText(1);
    case kKeyDown: return arrowText(2);
    case kKeyRight: return arrowText(3);
    case kKeyLeft: return arrowText(4);
    default: return {};
    }
}

// The wrap goes through 0 before the step is added, so 250 gives 5 and 0 is never returned.
int nextColourStep(int colourStep) { return (colourStep >= kLastColourStep ? 0 : colourStep) + kColourStep; }

QColor titleColour(int colourStep) { return QColor(colourStep, colourStep, kColourFull - colourStep); }

int turnLength(double level)
{
    // Beyond any level a game can reach; keeps the conversion defined.
    constexpr double kLongest = 1e6;
    // Must agree with sequenceComplete, since the grid is sized from this count: level 0.5 gives
    // 4.5, rounded up to 5; level -5 gives -1, raised to 1.
    return int(std::clamp(std::ceil(level + kArrowsAboveLevel), 1.0, kLongest));
}

bool sequenceComplete(qsizetype length, double level)
{
    // "At least", not "exactly": a level with a fraction, or below -3, must still end a turn.
    return length >= 1 && double(length) >= level + kArrowsAboveLevel;
}

QString titleStatusPhrase(double level)
{
    return QStringLiteral("エスで スタート、レベル %1").arg(formkit::numberText(level));
}

QString turnStatusPhrase(double level, qsizetype length, qsizetype shown, qsizetype typed, bool answering)
{
    const QString lv = QStringLiteral("レベル %1、").arg(formkit::numberText(level));
    // Tested first, because by then the whole sequence has been shown and the count that matters
    // is the typed one.
    if (answering)
        return lv + QStringLiteral("にゅうりょく %1 こ ちゅう %2 こ").arg(length).arg(typed);
    if (shown < length)
        return lv + QStringLiteral("みせています、%1 こ ちゅう %2 こ").arg(length).arg(shown);
    return lv + QStringLiteral("%1 こ でました、もうすぐ にゅうりょく").arg(length);
}

}  // namespace arrows
