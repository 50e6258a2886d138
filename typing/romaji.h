// SPDX-License-Identifier: MIT
#pragma once
// Latin letters read as a Japanese input method reads romaji, for telling a
// player whose input method is off that the box got romaji rather than Japanese.

#include <QString>

namespace typing {

/// The hiragana that romaji typed with the input method off stands for: Hepburn
/// and kunrei spellings (shi and si, tsu and tu, ja and zya), nn or n' or an n
/// before a consonant for ん, a doubled consonant for っ, '-' for ー; case and
/// blanks around it do not matter. Empty for anything else: kana, kanji, digits,
/// text without a letter, and letters that spell no kana ("xq").
QString hiraganaFromRomaji(const QString& typed);

}  // namespace typing
