// SPDX-License-Identifier: MIT
#include "romaji.h"

#include <array>
#include <utility>

namespace typing {

namespace {
using Syllable = std::pair<const char*, const char16_t*>;

// The spellings an input method takes for each kana of the readings and around them.
constexpr std::array kSyllables = {
    Syllable{"a", u"あ"},     Syllable{"i", u"い"},     Syllable{"u", u"う"},     Syllable{"e", u"え"},
    Syllable{"o", u"お"},     Syllable{"ka", u"か"},    Syllable{"ki", u"き"},    Syllable{"ku", u"く"},
    Syllable{"ke", u"け"},    Syllable{"ko", u"こ"},    Syllable{"ga", u"が"},    Syllable{"gi", u"ぎ"},
    Syllable{"gu", u"ぐ"},    Syllable{"ge", u"げ"},    Syllable{"go", u"ご"},    Syllable{"sa", u"さ"},
    Syllable{"si", u"し"},    Syllable{"shi", u"し"},   Syllable{"su", u"す"},    Syllable{"se", u"せ"},
    Syllable{"so", u"そ"},    Syllable{"za", u"ざ"},    Syllable{"zi", u"じ"},    Syllable{"ji", u"じ"},
    Syllable{"zu", u"ず"},    Syllable{"ze", u"ぜ"},    Syllable{"zo", u"ぞ"},    Syllable{"ta", u"た"},
    Syllable{"ti", u"ち"},    Syllable{"chi", u"ち"},   Syllable{"tu", u"つ"},    Syllable{"tsu", u"つ"},
    Syllable{"te", u"て"},    Syllable{"to", u"と"},    Syllable{"da", u"だ"},    Syllable{"di", u"ぢ"},
    Syllable{"du", u"づ"},    Syllable{"de", u"で"},    Syllable{"do", u"ど"},    Syllable{"na", u"な"},
    Syllable{"ni", u"に"},    Syllable{"nu", u"ぬ"},    Syllable{"ne", u"ね"},    Syllable{"no", u"の"},
    Syllable{"ha", u"は"},    Syllable{"hi", u"ひ"},    Syllable{"hu", u"ふ"},    Syllable{"fu", u"ふ"},
    Syllable{"he", u"へ"},    Syllable{"ho", u"ほ"},    Syllable{"ba", u"ば"},    Syllable{"bi", u"び"},
    Syllable{"bu", u"ぶ"},    Syllable{"be", u"べ"},    Syllable{"bo", u"ぼ"},    Syllable{"pa", u"ぱ"},
    Syllable{"pi", u"ぴ"},    Syllable{"pu", u"ぷ"},    Syllable{"pe", u"ぺ"},    Syllable{"po", u"ぽ"},
    Syllable{"ma", u"ま"},    Syllable{"mi", u"み"},    Syllable{"mu", u"む"},    Syllable{"me", u"め"},
    Syllable{"mo", u"も"},    Syllable{"ya", u"や"},    Syllable{"yu", u"ゆ"},    Syllable{"yo", u"よ"},
    Syllable{"ra", u"ら"},    Syllable{"ri", u"り"},    Syllable{"ru", u"る"},    Syllable{"re", u"れ"},
    Syllable{"ro", u"ろ"},    Syllable{"wa", u"わ"},    Syllable{"wo", u"を"},    Syllable{"kya", u"きゃ"},
    Syllable{"kyu", u"きゅ"}, Syllable{"kyo", u"きょ"}, Syllable{"gya", u"ぎゃ"}, Syllable{"gyu", u"ぎゅ"},
    Syllable{"gyo", u"ぎょ"}, Syllable{"sya", u"しゃ"}, Syllable{"sha", u"しゃ"}, Syllable{"syu", u"しゅ"},
    Syllable{"shu", u"しゅ"}, Syllable{"syo", u"しょ"}, Syllable{"sho", u"しょ"}, Syllable{"zya", u"じゃ"},
    Syllable{"ja", u"じゃ"},  Syllable{"jya", u"じゃ"}, Syllable{"zyu", u"じゅ"}, Syllable{"ju", u"じゅ"},
    Syllable{"jyu", u"じゅ"}, Syllable{"zyo", u"じょ"}, Syllable{"jo", u"じょ"},  Syllable{"jyo", u"じょ"},
    Syllable{"tya", u"ちゃ"}, Syllable{"cha", u"ちゃ"}, Syllable{"tyu", u"ちゅ"}, Syllable{"chu", u"ちゅ"},
    Syllable{"tyo", u"ちょ"}, Syllable{"cho", u"ちょ"}, Syllable{"nya", u"にゃ"}, Syllable{"nyu", u"にゅ"},
    Syllable{"nyo", u"にょ"}, Syllable{"hya", u"ひゃ"}, Syllable{"hyu", u"ひゅ"}, Syllable{"hyo", u"ひょ"},
    Syllable{"bya", u"びゃ"}, Syllable{"byu", u"びゅ"}, Syllable{"byo", u"びょ"}, Syllable{"pya", u"ぴゃ"},
    Syllable{"pyu", u"ぴゅ"}, Syllable{"pyo", u"ぴょ"}, Syllable{"mya", u"みゃ"}, Syllable{"myu", u"みゅ"},
    Syllable{"myo", u"みょ"}, Syllable{"rya", u"りゃ"}, Syllable{"ryu", u"りゅ"}, Syllable{"ryo", u"りょ"},
};

// Expects lower case. The '\0' that stands for the end of the text is no vowel, which is what lets
// a final n become ん.
bool isVowel(char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o'; }

// Finds the kana spelled by exactly length letters from at, or nullptr when none is or the text
// ends sooner. The result points into the static table and is not to be freed.
const char16_t* syllableAt(const QByteArray& latin, qsizetype at, qsizetype length)
{
    // Has to come before sliced, which requires the range to lie within the text.
    if (at + length > latin.size())
        return nullptr;
    const QByteArrayView spelled = QByteArrayView(latin).sliced(at, length);
    for (const auto& [romaji, kana] : kSyllables) {
        // The whole spelling must match, so "ky" does not find "kya".
        if (spelled == QByteArrayView(romaji))
            return kana;
    }
    return nullptr;
}
}  // namespace

// Reads the text from left to right and gives hiragana, or an empty string as soon as any part
// cannot be read; a half-converted word is never returned.
QString hiraganaFromRomaji(const QString& typed)
{
    // Outer spaces and capitals are forgiven, but a space inside the text is refused by the loop
    // below.
    const QString text = typed.trimmed().toLower();
    bool letter = false;
    for (const QChar c : text) {
        if (c >= u'a' && c <= u'z')
            letter = true;
        else if (c != u'-' && c != u'\'')
            return {};
    }
    // Refuses an empty text and one made only of hyphens and apostrophes.
    if (!letter)
        return {};

    // Nothing is lost here: only a to z, hyphen and apostrophe are left, one byte each.
    const QByteArray latin = text.toLatin1();
    QString kana;
    for (qsizetype i = 0; i < latin.size();) {
        const char c = latin[i];
        // '\0' means that no character follows.
        const char next = i + 1 < latin.size() ? latin[i + 1] : '\0';
        if (c == '-') {
            kana += u'ー';
            ++i;
        } else if (c == 'n' && (next == 'n' || next == '\'')) {
            // Both characters are used up, so "konnnichiwa" gives こ, ん and then に. The apostrophe
            // keeps "kin'en" (きんえん) apart from "kinen" (きねん).
            kana += u'ん';
            i += 2;
        } else if (c == 'n' && !isVowel(next) && next != 'y') {
            // An n before another consonant or at the end, as in "sanpo" (さんぽ). Before a vowel or
            // y it begins a syllable and is left to the table.
            kana += u'ん';
            ++i;
        } else if (c == next && !isVowel(c) && c != '\'') {
            // Only the first of the pair is used up: "kitte" gives き and っ, and the second t
            // begins "te". A double n never gets here, as the branch for it comes earlier.
            kana += u'っ';
            ++i;
        } else {
            // The longest spelling wins: "shi" before "s".
            qsizetype length = 3;
            const char16_t* syllable = nullptr;
            // For "kak" three letters match nothing and two give か. The loop stops before
            // shortening further, so length is still the number of letters matched.
            while (length > 0 && !(syllable = syllableAt(latin, i, length)))
                --length;
            // One unreadable piece discards the kana built so far: "kax" gives an empty string,
            // not か.
            if (!syllable)
                return {};
            // Reads up to the terminating null, so a two-character kana such as きゃ is added whole.
            kana += QString::fromUtf16(syllable);
            i += length;
        }
    }
    return kana;
}

}  // namespace typing
