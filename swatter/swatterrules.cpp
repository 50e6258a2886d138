// SPDX-License-Identifier: MIT
#include "swatterrules.h"

#include "formkit/numbers.h"

#include <cmath>

namespace swatter {

std::int16_t jumpOffset(float r, int span)
{
    // In float, 5400 x r + 1 can round up past a whole number (r just below 157/5400
    // would give 158); in double it stays below.
    return std::int16_t(std::floor(double(span) * double(r) + 1.0));
}

Place jumpPlace(float r1, float r2) { return {jumpOffset(r1, kJumpWidth), jumpOffset(r2, kJumpHeight)}; }

QString keyMissRule()
{
    return QStringLiteral("。いない むしの キーを おすと、つぎに でてきた ときは その キーでは たたけない");
}

QString statusPhrase(bool playing, const QString& timeLeft, const QString& score, const QString& best)
{
    if (playing)
        return QStringLiteral("のこり %1 びょう、とくてん %2").arg(timeLeft, score);
    return QStringLiteral("スタート まち、とくてん %1、ハイスコア %2").arg(score, best);
}

int hitPoints(Target target)
{
    switch (target) {
    case Target::Fly: return kFlyPoints;
    case Target::Mosquito: return kMosquitoPoints;
    case Target::Bee: return kBeePoints;
    }
    return 0;
}

QString spokenTarget(Target target)
{
    switch (target) {
    case Target::Fly: return QStringLiteral("はえ");
    case Target::Mosquito: return QStringLiteral("か");
    case Target::Bee: return QStringLiteral("はち");
    }
    return {};
}

QString spokenStart() { return QStringLiteral("すたーと"); }

QString spokenTimeLeft(int seconds) { return QStringLiteral("のこり %1 びょう").arg(seconds); }

QString spokenGameOver(const QString& score, const QString& best)
{
    return QStringLiteral("しゅうりょう。とくてん %1、はいすこあ %2").arg(score, best);
}

QString bestAfterGame(const QString& best, const QString& score)
{
    // As numbers: as texts, "900" would outrank "1200" and "1200" fall to "300".
    return formkit::captionNumber(score) > formkit::captionNumber(best) ? score : best;
}

}  // namespace swatter
