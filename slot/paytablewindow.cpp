// SPDX-License-Identifier: MIT
#include "paytablewindow.h"

namespace slot {

using namespace formkit;

PaytableWindow::PaytableWindow(Runtime runtime, QWidget* owner)
    : Form(runtime, {.caption = "役", .clientWidth = 4680, .clientHeight = 3195}, owner),
      Label1(*this, {.caption = "ぞろ目　　　 　　×50", .rect = {480, 240, 3735, 375}, .font = FontSpec{15.75, true}}),
      Label2(*this, {.caption = "スリーセブン　　×70", .rect = {480, 900, 3735, 375}, .font = FontSpec{15.75, true}}),
      Label3(*this, {.caption = "数字続き　　　　×60", .rect = {480, 1560, 3735, 375}, .font = FontSpec{15.75, true}}),
      Label4(*this, {.caption = "(小さい数から大きい数のみ)", .rect = {360, 1920, 2655, 255}})
{}

}  // namespace slot
