#pragma once
// What window tests share: a runtime of manual clock and recording services,
// player actions (clicks, keys, committed and composed text) and a main().

#include "formkit/app.h"
#include "formkit/controls.h"
#include "manualclock.h"
#include "testservices.h"

#include <QtTest>

namespace formkit::testing {

/// A manual clock and test services, handed to the window under test.
struct TestRuntime {
    ManualClock clock;
    TestServices services;
    Runtime runtime() { return Runtime{clock, services}; }
};

/// A left click in the middle of a control, delivered as the window system would
/// (to whatever widget is under that point).
void click(const Control& control);
/// A left click at a point of a widget, in its own pixels.
void clickAt(QWidget* widget, QPoint point);
/// Text committed by an input method into the box that has the focus (or the given box).
void commitText(QWidget* box, const QString& text);
/// Text an input method is composing and has not committed yet.
void composeText(QWidget* box, const QString& preedit);
/// Shows a window and, on a real window system, waits until it is exposed.
void showWindow(QWidget& window);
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
/// The controls a pressed Tab (or Shift+Tab, backwards) brings the focus to, one press after
/// another, until the focus is back where it started or on no control; at most limit presses.
std::vector<const Control*> focusWalk(Form& window, const std::vector<const Control*>& controls, bool forward,
                                      int limit = 30);
/// Names for the controls of a walk, by their place in the list that named them.
QStringList controlNames(const std::vector<const Control*>& walk, const std::vector<const Control*>& controls,
                         const QStringList& names);
/// Place and size of a widget in twips, relative to its parent.
Rect twipsOf(const QWidget* widget);
/// How a control differs from its row of a window table, or an empty text when it
/// does not. The place must match exactly, in twips and in pixels; so must the size,
/// except for a label that sizes itself to its caption: our gothic's glyphs are not
/// quite those the table was measured with, so its size must only come within a
/// quarter (plus a few pixels) of the table's.
QString layoutMismatch(const Control& control, const Rect& table, bool autoSize);

}  // namespace formkit::testing

/// main() for a window test: offscreen platform, the games' fonts, then QtTest.
#define FORMKIT_TEST_MAIN(TestClass)                                     \
    int main(int argc, char** argv)                                      \
    {                                                                    \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))              \
            qputenv("QT_QPA_PLATFORM", "offscreen");                     \
        QApplication app(argc, argv);                                    \
        formkit::initialise(QStringLiteral(#TestClass));                 \
        TestClass test;                                                  \
        return QTest::qExec(&test, argc, argv);                          \
    }
