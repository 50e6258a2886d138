// SPDX-License-Identifier: MIT
#pragma once
// What window tests share: a runtime of manual clock and recording services,
// player actions (clicks, keys, committed and composed text) and a main().

#include "formkit/app.h"
#include "formkit/controls.h"
#include "manualclock.h"
#include "testservices.h"
#include "windowtable.h"

#include <QtTest>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace formkit::testing {

/// A manual clock and test services, handed to the window under test.
struct TestRuntime {
    TestRuntime() { services.clock = &clock; }
    ManualClock clock;
    TestServices services;
    Runtime runtime() { return Runtime{clock, services}; }
};

/// Shows a window and, on a real window system, waits until it is exposed.
void showWindow(QWidget& window);
/// A window the game has just shown (a second window opened from a menu), waited
/// for as showWindow() waits.
void awaitExposed(QWidget& window);

/// A game's window on screen, on a manual clock and test services: what each game's
/// tests derive their own fixture from, adding the player's moves of that game.
template <class Window>
struct GameFixture {
    TestRuntime rt;
    Window w{rt.runtime()};
    GameFixture() { showWindow(w); }
    // Hidden while it is whole, as a player's window goes (formkit::FrameHold on Wayland).
    ~GameFixture() { w.hide(); }
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;
};

/// A game's window as a screen reader's listener follows it: what it said since the last look.
template <class Window>
struct SpeechFixture : GameFixture<Window> {
    /// The texts announced since the last call, in order.
    QStringList said() { return this->rt.services.takeAnnouncements(); }
    /// The texts announced while ms pass, with those not yet taken before.
    QStringList after(int ms)
    {
        this->rt.clock.advance(ms);
        return said();
    }
};

/// A control as its window table names it, found in any window of its type. A table
/// of them lists each control once: its name and where it is.
template <class Window>
struct ControlIn {
    const char* name;
    const Control& (*of)(const Window&);
};

/// The table's row for a member control: FORMKIT_CONTROL(SlotWindow, Label1) is named "Label1".
#define FORMKIT_CONTROL(Window, member) FORMKIT_CONTROL_NAMED(Window, #member, member)
/// The same, named as the table names it where that is not the member's name.
#define FORMKIT_CONTROL_NAMED(Window, tableName, member)                                                               \
    ::formkit::testing::ControlIn<Window>                                                                              \
    {                                                                                                                  \
        tableName, [](const Window& window_) -> const ::formkit::Control& { return window_.member; }                   \
    }

/// The control of a table's row (rows that hold their ControlIn as `control`) found by its name.
template <class Rows, class Window>
const Control& controlNamed(const Rows& rows, const QString& name, const Window& window)
{
    for (const auto& row : rows)
        if (name == QLatin1String(row.control.name))
            return row.control.of(window);
    qFatal("no control named %s in the table", qPrintable(name));
}

/// A left click in the middle of a control, delivered as the window system would
/// (to whatever widget is under that point).
void click(const Control& control);
/// A left click at a point of a widget, in its own pixels.
void clickAt(QWidget* widget, QPoint point);
/// A left click at an offset from the middle of a control (beside it, where the offset
/// reaches past its edge).
void clickNear(const Control& control, QPoint offset);
/// Text committed by an input method into the box that has the focus (or the given box).
void commitText(QWidget* box, const QString& text);
/// Text an input method is composing and has not committed yet.
void composeText(QWidget* box, const QString& preedit);
/// What the event loop does between a player's actions: posted events, then the paint.
void letWindowDraw(QWidget* window);

/// An input method's open composition as a player leaves it: it stays open while
/// time passes, and before the next key or click reaches the window the input
/// method ends it, committing it or cancelling it.
class OpenComposition {
public:
    /// Composes text in the box, to be cancelled rather than committed when it ends.
    void compose(QWidget* box, const QString& text, bool cancelAtEnd);
    /// Ends the composition, if one is open, in the box that has it.
    void end(QWidget* box);
    /// A commit took the composition's place: nothing is left to end.
    void forget() { text_.clear(); }

private:
    QString text_;
    bool cancelAtEnd_ = false;
};

/// A key pressed and released, sent where the system sends it: the window's focused
/// control, or the window when none has the focus.
void pressKey(Form& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false);
/// A key and the modifiers held with it, as a list of a player's keys holds them.
struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
/// A key held down: pressed, then repeated by the keyboard, presses times in all.
void holdKey(Form& window, Qt::Key key, Qt::KeyboardModifiers modifiers, int presses);
/// The controls a pressed Tab (or Shift+Tab, backwards) brings the focus to, one press after
/// another, until the focus is back where it started or on no control; at most limit presses.
std::vector<const Control*> focusWalk(Form& window, const std::vector<const Control*>& controls, bool forward,
                                      int limit = 30);
/// Names for the controls of a walk, by their place in the list that named them.
QStringList controlNames(const std::vector<const Control*>& walk, const std::vector<const Control*>& controls,
                         const QStringList& names);
/// The names of the controls a walk of Tab presses (or Shift+Tab) brings the focus to, joined by
/// spaces ("-" for no control): the controls named by the table, the walk as in focusWalk.
QString focusWalkNames(Form& window, const std::vector<const Control*>& controls, const QStringList& names,
                       bool forward);
template <class Window, std::size_t N>
QString focusWalkNames(Window& window, const ControlIn<Window> (&table)[N], bool forward)
{
    std::vector<const Control*> controls;
    QStringList names;
    for (const ControlIn<Window>& c : table) {
        controls.push_back(&c.of(window));
        names << QString::fromLatin1(c.name);
    }
    return focusWalkNames(window, controls, names, forward);
}
/// Place and size of a widget in twips, relative to its parent.
Rect twipsOf(const QWidget* widget);
/// How a control differs from its row of a window table, or an empty text when it
/// does not. The place must match exactly, in twips and in pixels; so must the size,
/// except for a label that sizes itself to its caption: our gothic's glyphs are not
/// quite those the table was measured with, so its size must only come within a
/// quarter (plus a few pixels) of the table's.
QString layoutMismatch(const Control& control, const Rect& table, bool autoSize);

/// The data of a layout test: a row for each placed control of a window table but
/// those left out, with its name, place, auto-size and container (checkLayoutRow
/// reads them).
void addLayoutRows(const WindowTable& table, std::initializer_list<const char*> leftOut = {});
/// How a control differs from its table row and container (empty when it does not):
/// its place as layoutMismatch has it, and its widget inside the container's (or
/// directly in the window's client area when the table names none).
QString layoutAndContainerMismatch(const Control& control, const Rect& table, bool autoSize,
                                   const QWidget* containerArea);

/// How a control's font differs from the gothic at a table's size (empty when it
/// does not, or when the table gives no size: points 0).
QString fontMismatch(const Control& control, double points, bool bold, bool italic);

/// The body of a layout test over addLayoutRows: the control of the current row,
/// found by its table name among controls, stands where the table puts it.
template <class Window, std::size_t N>
void checkLayoutRow(const ControlIn<Window> (&controls)[N], const Window& window)
{
    QFETCH(QString, name);
    QFETCH(Rect, table);
    QFETCH(bool, autoSize);
    QFETCH(QString, container);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    const auto find = [&](const QString& wanted) -> const Control* {
        for (const ControlIn<Window>& c : controls)
            if (wanted == QString::fromUtf8(c.name))
                return &c.of(window);
        return nullptr;
    };
    const Control* control = find(name);
    QVERIFY2(control, qPrintable(QStringLiteral("the window has no control the table names %1").arg(name)));
    const QWidget* area = window.centralWidget();
    if (!container.isEmpty()) {
        const Control* holder = find(container);
        QVERIFY2(holder, qPrintable(QStringLiteral("the window has no container %1").arg(container)));
        area = holder->widget();
    }
    QCOMPARE(layoutAndContainerMismatch(*control, table, autoSize, area), QString());
    QCOMPARE(fontMismatch(*control, points, bold, italic), QString());
}

/// Where a player would click a control of a stack drawn in order, each above the ones
/// before it (the targets of a playfield): on a part its parent shows and no later shown
/// control covers, in the control's own pixels. Nothing when no part of it is seen.
std::optional<QPoint> seenPoint(const Control& target, const std::vector<const Control*>& stack);

/// What main() does for a window test: the offscreen platform unless another is asked
/// for, the games' fonts under the given program name, then QtTest on the test object.
int runWindowTest(int argc, char** argv, const QString& programName,
                  const std::function<std::unique_ptr<QObject>()>& makeTest);

}  // namespace formkit::testing

/// main() for a window test of the given QtTest class.
#define FORMKIT_TEST_MAIN(TestClass)                                                                                   \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        return formkit::testing::runWindowTest(argc, argv, QStringLiteral(#TestClass),                                 \
                                               [] { return std::make_unique<TestClass>(); });                          \
    }
