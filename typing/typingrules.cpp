// SPDX-License-Identifier: MIT
#include "typingrules.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace typing {

namespace {
// Index 2 had no word of its own: a row that drew it kept its old word or showed
// an empty caption, and an empty row matches the emptied box. 天気 fills the gap.
constexpr std::array<const char16_t*, kWordCount> kWords = {
    u"料理", u"病院", u"天気", u"動物",   u"雷",   u"運動会", u"日本語", u"中国", u"登山", u"練習", u"新聞",
    u"冷却", u"焼却", u"東京", u"名古屋", u"大阪", u"国語",   u"数学",   u"英語", u"社会", u"知識", u"興味",
    u"能力", u"発展", u"発達", u"静寂",   u"流動", u"接触",   u"放浪",   u"幕末", u"柔軟", u"迷宮", u"動乱",
    u"虚無", u"幻想", u"悲哀", u"留学",   u"希望", u"螺旋",   u"稲妻",   u"殺陣",
};

// How each word of the table is read, in hiragana; a word read in two ways has both.
constexpr std::array<const char16_t*, kWordCount> kReadings = {
    u"りょうり",   u"びょういん", u"てんき",     u"どうぶつ",   u"かみなり",   u"うんどうかい",  u"にほんご にっぽんご",
    u"ちゅうごく", u"とざん",     u"れんしゅう", u"しんぶん",   u"れいきゃく", u"しょうきゃく",  u"とうきょう",
    u"なごや",     u"おおさか",   u"こくご",     u"すうがく",   u"えいご",     u"しゃかい",      u"ちしき",
    u"きょうみ",   u"のうりょく", u"はってん",   u"はったつ",   u"せいじゃく", u"りゅうどう",    u"せっしょく",
    u"ほうろう",   u"ばくまつ",   u"じゅうなん", u"めいきゅう", u"どうらん",   u"きょむ",        u"げんそう",
    u"ひあい",     u"りゅうがく", u"きぼう",     u"らせん",     u"いなずま",   u"さつじん たて",
};
}  // namespace

QStringList readingsOf(const QString& word)
{
    if (word == kStartWord)
        return {QStringLiteral("すたーと")};
    for (std::size_t i = 0; i < kWords.size(); ++i) {
        if (word == QString::fromUtf16(kWords[i]))
            return QString::fromUtf16(kReadings[i]).split(u' ');
    }
    return {};
}

QString statusPhrase(bool started, const QStringList& wordsNearestFirst, int stars, const QString& score)
{
    QStringList parts;
    if (!started)
        parts << QStringLiteral("スタートを いれてね");
    for (const QString& word : wordsNearestFirst)
        parts << readingsOf(word).value(0, word);
    parts << QStringLiteral("ほし %1").arg(stars) << QStringLiteral("とくてん %1").arg(score);
    return parts.join(QStringLiteral("、"));
}

QString inputMethodOffHint(const QString& switchKey)
{
    // A key's name is set off by a space; a phrase in Japanese runs on.
    const QString how = switchKey.isEmpty()                 ? QStringLiteral("Ctrl+Space（fcitx5）か Super+Space（ibus）")
                        : switchKey.back().unicode() < 0x80 ? switchKey + u' '
                                                            : switchKey;
    return QStringLiteral("日本語入力がオフです。%1でオンにしてね").arg(how);
}

QString spokenWord(const QString& word)
{
    const QStringList readings = readingsOf(word);
    return readings.isEmpty() ? word : readings.front();
}

namespace {
QString spokenWords(const QStringList& words)
{
    QStringList said;
    for (const QString& word : words)
        said << spokenWord(word);
    return said.join(QStringLiteral("、"));
}
}  // namespace

QString spokenStart(const QStringList& words) { return QStringLiteral("すたーと。") + spokenWords(words); }

QString spokenMatch(const QStringList& newWords) { return spokenWords(newWords); }

QString spokenNearEnd(const QString& word) { return spokenWord(word); }

QString spokenMisses(int livesLeft) { return QStringLiteral("みす %1").arg(std::max(livesLeft, 0)); }

QString spokenInputMethodOffHint(const QString& switchKey)
{
    const auto keyName = [](const QString& key) {
        return QString(key)
            .replace(QLatin1String("Ctrl"), QStringLiteral("こんとろーる"))
            .replace(QLatin1String("Super"), QStringLiteral("すーぱー"))
            .replace(QLatin1String("Space"), QStringLiteral("すぺーす"))
            .replace(u'+', u' ');
    };
    const QString how = switchKey.isEmpty()
                            ? QStringLiteral("%1 か %2")
                                  .arg(keyName(QStringLiteral("Ctrl+Space")), keyName(QStringLiteral("Super+Space")))
                            : keyName(switchKey);
    return QStringLiteral("にほんごにゅうりょくが おふです。%1で おんにしてね").arg(how);
}

int wordIndexFor(float r) { return int(std::floor(double(r) * kWordCount)); }

QString tableWord(int index) { return QString::fromUtf16(kWords.at(std::size_t(index))); }

int pointsForSpeed(int speed)
{
    int points = 0;
    if (speed >= kFastestSpeed)
        points += kBonusPoints;
    if (speed >= kFastSpeed)
        points += kBonusPoints;
    return points + kBasePoints;
}

QColor matchTint(int baseRed, int baseGreen, int baseBlue, int speed)
{
    return QColor(baseRed, baseGreen - speed, baseBlue - speed);
}

int nextSpeed(int speed)
{
    // The step past the top comes back to it.
    const int next = speed + kSpeedStep;
    return next == kTopSpeed + kSpeedStep ? kTopSpeed : next;
}

}  // namespace typing
