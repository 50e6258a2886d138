#pragma once
// Form2: the paytable, three paying combinations and their factors.

#include "formkit/label.h"

namespace slot {

class PaytableWindow : public formkit::Form {
    Q_OBJECT  // so that the tests can find the one open paytable among the window's children

public:
    explicit PaytableWindow(formkit::Runtime runtime, QWidget* owner = nullptr);

    formkit::Label Label1;
    formkit::Label Label2;
    formkit::Label Label3;
    formkit::Label Label4;
};

}  // namespace slot
