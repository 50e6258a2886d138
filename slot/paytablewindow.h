// SPDX-License-Identifier: MIT
#pragma once
// Form2: the paytable, three paying combinations and their factors.
//
// The controls by their table names:
//   Label1   ぞろ目 x50: three equal digits other than 7
//   Label2   スリーセブン x70: three sevens
//   Label3   数字続き x60: three ascending consecutive digits
//   Label4   the note that a run counts upwards only

#include "formkit/label.h"

namespace slot {

// A QObject of its own, so that the tests can find the one open paytable among
// the window's children.
class PaytableWindow : public formkit::Form {
    Q_OBJECT

public:
    explicit PaytableWindow(formkit::Runtime runtime, QWidget* owner = nullptr);

    formkit::Label Label1;
    formkit::Label Label2;
    formkit::Label Label3;
    formkit::Label Label4;
};

}  // namespace slot
