// SPDX-License-Identifier: MIT
#pragma once
// Small windows made for the toolkit's tests, each with the controls a few tests need.

#include "formkit/label.h"
#include "formkit/singlewindow.h"
#include "formkit/timer.h"
#include "testing/gametest.h"

namespace formkit::testing {

class Sample : public Form {
public:
    explicit Sample(Runtime rt, bool keyPreview = false)
        : Form(rt, {.caption = "sample", .clientWidth = 4500, .clientHeight = 3000, .keyPreview = keyPreview})
    {
        setFocusOrder({&hidden, &Text1, &Command1});
    }
    CommandButton hidden{*this, {.caption = "hidden", .rect = {0, 0, 600, 300}, .visible = false}};
    TextBox Text1{*this, {.text = "", .rect = {0, 600, 2000, 400}, .maxLength = 2}};
    CommandButton Command1{*this, {.caption = "ok", .rect = {0, 1200, 600, 300}}};
    Label Label1{*this, {.caption = "ラベル", .rect = {600, 0, 900, 300}}};
    PictureBox Picture1{*this, {.rect = {2400, 0, 1500, 1500}, .back = rgb(192, 192, 192)}};
    Label inPicture{Picture1, {.caption = "蝿", .rect = {1200, 1200, 600, 600}, .font = FontSpec{27.75, true}}};
    Frame Frame1{*this, {.caption = "掛け金", .rect = {0, 1800, 1800, 1100}, .font = FontSpec{12, true}}};
    OptionButton Option1{Frame1, {.caption = "1", .rect = {120, 360, 375, 255}}};
    OptionButton Option2{Frame1, {.caption = "2", .rect = {600, 360, 375, 255}, .value = true}};
    Timer Timer1{*this, {.interval = 100}};

    int loads = 0;
    bool visibleDuringLoad = true;
    std::vector<int> keys;

protected:
    void Form_Load() override
    {
        ++loads;
        visibleDuringLoad = isVisible();
    }
    void Form_KeyDown(int keyCode, Qt::KeyboardModifiers) override { keys.push_back(keyCode); }
    QString statusPhrase() const override { return QStringLiteral("ようす ") + Text1.text(); }
};

// Two rows of one size, one that shows long captions whole.
class Rows : public Form {
public:
    explicit Rows(Runtime rt) : Form(rt, {.caption = "rows", .clientWidth = 3000, .clientHeight = 1500}) {}
    Label plain{*this, {.caption = "", .rect = {0, 0, 1500, 450}, .font = FontSpec{24}, .border = true}};
    Label whole{*this,
                {.caption = "", .rect = {0, 600, 1500, 450}, .font = FontSpec{24}, .border = true, .showWhole = true}};
};

// Keyboard play: two buttons alike but for their place, a disabled and a hidden one,
// a frame of three option buttons (the second selected) and a text box.
class Keys : public Form {
public:
    explicit Keys(Runtime rt) : Form(rt, {.caption = "keys", .clientWidth = 4500, .clientHeight = 3000})
    {
        setFocusOrder({&A, &Off, &Option1, &Option2, &Option3, &Gone, &Text1, &B});
        Off.setEnabled(false);
        A.onClick = [this] { ++clicksA; };
        B.onClick = [this] { ++clicksB; };
    }
    // Away from the corner, where the pointer of a platform without one rests.
    CommandButton A{*this, {.caption = "ok", .rect = {300, 150, 900, 375}}};
    CommandButton B{*this, {.caption = "ok", .rect = {1500, 150, 900, 375}}};
    CommandButton Off{*this, {.caption = "off", .rect = {2700, 150, 900, 375}}};
    CommandButton Gone{*this, {.caption = "gone", .rect = {3600, 0, 900, 375}, .visible = false}};
    Frame Frame1{*this, {.caption = "掛け金", .rect = {0, 600, 1800, 1100}}};
    OptionButton Option1{Frame1, {.caption = "1", .rect = {120, 360, 375, 255}}};
    OptionButton Option2{Frame1, {.caption = "2", .rect = {600, 360, 375, 255}, .value = true}};
    OptionButton Option3{Frame1, {.caption = "3", .rect = {1080, 360, 375, 255}}};
    TextBox Text1{*this, {.text = "", .rect = {2400, 600, 1500, 400}}};
    int clicksA = 0;
    int clicksB = 0;

    std::vector<const Control*> controls() const { return {&A, &B, &Off, &Gone, &Option1, &Option2, &Option3, &Text1}; }
    QString focused() const
    {
        static const QStringList names{"A", "B", "Off", "Gone", "Option1", "Option2", "Option3", "Text1"};
        return controlNames({focusHolder()}, controls(), names).value(0);
    }
    const Control* focusHolder() const
    {
        for (const Control* c : controls())
            if (focusWidget() == c->widget())
                return c;
        return nullptr;
    }
    QString selected() const
    {
        return Option1.value() ? "Option1" : Option2.value() ? "Option2" : Option3.value() ? "Option3" : "none";
    }
};

/// What a label shows, as drawn.
inline QImage drawn(const Label& label) { return label.widget()->grab().toImage(); }

}  // namespace formkit::testing
