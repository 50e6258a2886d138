// SPDX-License-Identifier: MIT
#include "numbers.h"

#include <QtGlobal>
#include <cmath>

namespace formkit {

namespace {
// Converts between caption texts and doubles. Both readers skip blanks and share one scanner,
// which reports where it stopped: the strict one rejects leftovers, the lenient one ignores them.
// Writing goes the other way, through a rounding step that hides binary noise.
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Collects "[sign]digits[.digits]" from position i on; empty when no digit.
QString leadingNumber(const QString& text, qsizetype i, qsizetype* end)
{
    QString number;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        number += text[i++];
    bool point = false, digit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
        number += c;
    }
    *end = i;
    // A lone sign or point yields nothing, while "5." and ".5" both count as numbers.
    return digit ? number : QString();
}
}  // namespace

std::optional<double> strictNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    qsizetype end = i;
    const QString number = leadingNumber(text, i, &end);
    if (number.isEmpty())
        return std::nullopt;
    while (end < text.size() && isBlank(text[end]))
        ++end;
    // Leftover text is refused here: "12a" stops at index 2 of 3, and so does "1.2.3" at its
    // second point.
    if (end != text.size())
        return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

double captionNumber(const QString& text)
{
    const auto value = strictNumber(text);
    if (!value) {
        Q_ASSERT_X(false, "captionNumber", qPrintable(QStringLiteral("caption \"%1\" is no number").arg(text)));
        qCritical("caption \"%s\" is no number", qUtf8Printable(text));
        return std::nan("");
    }
    return *value;
}

double lenientNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    qsizetype end = i;
    const QString number = leadingNumber(text, i, &end);
    return number.isEmpty() ? 0.0 : number.toDouble();
}

QString numberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Round to 15 significant digits first, then write it out without exponent.
    const double rounded = QString::number(value, 'g', 15).toDouble();
    // Catches negative zero too, which would print a sign, and keeps zero away from log10 below.
    if (rounded == 0.0)
        return QStringLiteral("0");
    const int exponent = int(std::floor(std::log10(std::fabs(rounded))));
    // Digits before and after the point add up to 15: 2.1 has exponent 0 and gets 14 decimals, 100
    // has exponent 2 and gets 12. From exponent 14 on there are none.
    const int decimals = std::max(0, 14 - exponent);
    QString text = QString::number(rounded, 'f', decimals);
    // Without a point the trailing zeros belong to the integer and must stay; with one,
    // "100.000000000000" shrinks to "100." and then "100".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

int textCompare(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive); }

}  // namespace formkit
