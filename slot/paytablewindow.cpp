// SPDX-License-Identifier: MIT
#include "paytablewindow.h"

#include "slotrules.h"

namespace slot {

using namespace formkit;

PaytableWindow::PaytableWindow(Runtime runtime, QWidget* owner)
    : Form(runtime, {.caption = "役", .clientWidth = 4680, .clientHeight = 3195}, owner),
      Label1(*this, {.caption = QStringLiteral("ぞろ目　　　 　　×") + QString::number(kEqualDigitsFactor),
                     .rect = {480, 240, 3735, 375},
                     .font = FontSpec{15.75, true}}),
      Label2(*this, {.caption = QStringLiteral("スリーセブン　　×") + QString::number(kThreeSevensFactor),
                     .rect = {480, 900, 3735, 375},
                     .font = FontSpec{15.75, true}}),
      Label3(*this, {.caption = QStringLiteral("数字続き　　　　×") + QString::number(kRunFactor),
                     .rect = {480, 1560, 3735, 375},
                     .font = FontSpec{15.75, true}}),
      Label4(*this, {.caption = "(小さい数から大きい数のみ)", .rect = {360, 1920, 2655, 255}})
{
    // A screen reader says a window's description as the window opens: the lines,
    // without the spaces that align them on the screen.
    QStringList lines;
    for (const Label* line : {&Label1, &Label2, &Label3, &Label4})
        lines << line->caption().simplified();
    setAccessibleDescription(lines.join(QStringLiteral("、")));
}

}  // namespace slot
