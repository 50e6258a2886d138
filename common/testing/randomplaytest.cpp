// SPDX-License-Identifier: MIT
#include "randomplaytest.h"

namespace formkit::testing {

void actOnWindow(QWidget& window, ManualClock& clock, const Action& action)
{
    switch (action.kind) {
    case ClickPoint: clickAt(&window, QPoint(action.a, action.b)); break;
    case Resize: window.resize(action.a, action.b); break;
    case Draw: letWindowDraw(&window); break;
    case Advance: clock.advance(action.a); break;
    // An action the game's own play makes and does not do itself is a fault of the play.
    default: qFatal("random play: no one does action %d", action.kind);
    }
}

QString windowActionName(const Action& action)
{
    switch (action.kind) {
    case ClickPoint: return QStringLiteral("click at (%1, %2)").arg(action.a).arg(action.b);
    case Resize: return QStringLiteral("resize to %1 x %2").arg(action.a).arg(action.b);
    case Draw: return QStringLiteral("let the window draw itself");
    case Advance: return QStringLiteral("advance %1 ms").arg(action.a);
    default: return QStringLiteral("action %1 (%2, %3)").arg(action.kind).arg(action.a).arg(action.b);
    }
}

RandomPlayTest::RandomPlayTest(Generate generate, Replay replay, Name name)
    : generate_(std::move(generate)),
      replay_(std::move(replay)),
      name_(std::move(name))
{}

void RandomPlayTest::invariantsHoldThroughRandomPlay()
{
    const QString report = randomPlaySeeds(generate_, replay_, name_);
    QVERIFY2(report.isEmpty(), qPrintable(report));
}

}  // namespace formkit::testing
