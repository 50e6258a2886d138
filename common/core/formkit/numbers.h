// SPDX-License-Identifier: MIT
#pragma once
// Caption numbers: the games keep their numbers as the texts of captions,
// read them back with strict reading and write them as general number text.

#include <QString>
#include <optional>

namespace formkit {

/// Strict reading: optional sign, digits with at most one decimal point,
/// surrounding blanks allowed; anything else is no number.
std::optional<double> strictNumber(const QString& text);

/// Strict reading of a caption the program wrote itself. A caption that is
/// no number is a defect: debug builds abort, release builds log it loudly.
double captionNumber(const QString& text);

/// Lenient reading: leading blanks, then sign, digits and one decimal point
/// up to the first other character; no leading number reads as 0.
double lenientNumber(const QString& text);

/// General number text: plain decimal, at most 15 significant digits,
/// no exponent, no grouping ("100", "-2", "0.5", "2.1").
QString numberText(double value);

/// Text comparison by character code; a prefix ranks first. Returns <0, 0, >0.
int textCompare(const QString& a, const QString& b);

}  // namespace formkit
