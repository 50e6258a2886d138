// SPDX-License-Identifier: MIT
#include "randomplaytest.h"

namespace formkit::testing {

QString playerActionName(const Action& action)
{
    const auto key = [&] { return QStringLiteral("key %1 modifiers %2").arg(action.a, 0, 16).arg(action.b, 0, 16); };
    switch (action.kind) {
    case ClickPoint: return QStringLiteral("click at (%1, %2)").arg(action.a).arg(action.b);
    case ClickNear:
        return QStringLiteral("click control %1 offset (%2, %3) px").arg(action.a).arg(action.b).arg(action.c);
    case Key: return key() + (action.c ? QStringLiteral(" (repeat)") : QString());
    case HeldKey: return QStringLiteral("hold %1 for %2 presses").arg(key()).arg(action.c);
    case Commit:
        return QStringLiteral("commit \"%1\"%2 (%3 characters)")
            .arg(action.text.left(12), action.text.size() > 12 ? QStringLiteral("...") : QString())
            .arg(action.text.size());
    case Compose:
        return QStringLiteral("compose \"%1\", later %2 it")
            .arg(action.text.left(12), action.a ? QStringLiteral("cancel") : QStringLiteral("commit"));
    case Resize: return QStringLiteral("resize to %1 x %2").arg(action.a).arg(action.b);
    case Minimize: return action.a ? QStringLiteral("minimise") : QStringLiteral("restore");
    case Draw: return QStringLiteral("let the window draw itself");
    case Advance: return QStringLiteral("advance %1 ms").arg(action.a);
    case Restart: return QStringLiteral("close the program and start it again");
    default: return QStringLiteral("action %1 (%2, %3, %4)").arg(action.kind).arg(action.a).arg(action.b).arg(action.c);
    }
}

Action clickNearOne(const Pick& pick, int controls, int downShare)
{
    const int control = pick(controls);
    const int offset = pick(81) - 40;
    return {ClickNear, control, offset, offset / downShare};
}

QWidget* Player::focused() const { return window_.focusWidget() ? window_.focusWidget() : &window_; }

void Player::before(const Action& action, bool commits)
{
    if (commits)
        composition_.forget();
    else if (action.kind != Advance && action.kind != Resize && action.kind != Draw && action.kind != Compose &&
             action.kind != Minimize)
        endComposition();
}

void Player::press(Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    if (beforeKey)
        beforeKey();
    pressKey(window_, key, modifiers, autoRepeat);
}

void Player::act(const Action& action)
{
    const auto key = Qt::Key(action.a);
    const auto modifiers = Qt::KeyboardModifiers(action.b);
    switch (action.kind) {
    case ClickPoint: clickAt(&window_, QPoint(action.a, action.b)); break;
    case ClickNear: clickNear(*nearControls.at(std::size_t(action.a)), QPoint(action.b, action.c)); break;
    case Key: press(key, modifiers, action.c != 0); break;
    case HeldKey:
        for (int n = 0; n < action.c; ++n)
            press(key, modifiers, n > 0);
        break;
    case Commit: commitText(focused(), action.text); break;
    case Compose: composition_.compose(focused(), action.text, action.a != 0); break;
    case Resize: window_.resize(action.a, action.b); break;
    case Minimize:
        if (action.a)
            window_.showMinimized();
        else
            window_.showNormal();
        break;
    case Draw: letWindowDraw(&window_); break;
    case Advance: clock_.advance(action.a); break;
    // An action the game's own play makes and does not do itself is a fault of the play.
    default: qFatal("random play: no one does action %d", action.kind);
    }
}

RandomPlayTest::RandomPlayTest(Generate generate, Replay replay, Name name)
    : generate_(std::move(generate)),
      replay_(std::move(replay)),
      name_([name = std::move(name)](const Action& a) { return a.kind >= ClickPoint ? playerActionName(a) : name(a); })
{}

void RandomPlayTest::invariantsHoldThroughRandomPlay()
{
    const QString report = randomPlaySeeds(generate_, replay_, name_);
    QVERIFY2(report.isEmpty(), qPrintable(report));
}

}  // namespace formkit::testing
