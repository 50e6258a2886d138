// SPDX-License-Identifier: MIT
#include "gametest.h"

#include "formkit/quietend.h"

#include <algorithm>

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRegion>

namespace formkit::testing {

void clickAt(QWidget* widget, QPoint point)
{
    // Through the window, so that hidden, disabled and clipped widgets behave as on screen.
    QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, point);
    QWidget* target = window->childAt(inWindow);
    if (!target)
        target = window;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window, inWindow));
}

void click(const Control& control) { clickAt(control.widget(), control.widget()->rect().center()); }

void clickNear(const Control& control, QPoint offset)
{
    clickAt(control.widget(), control.widget()->rect().center() + offset);
}

void commitText(QWidget* box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

void composeText(QWidget* box, const QString& preedit)
{
    QInputMethodEvent event(preedit, {});
    QCoreApplication::sendEvent(box, &event);
}

void letWindowDraw(QWidget* window)
{
    QCoreApplication::sendPostedEvents();
    (void)window->grab();
}

void showWindow(QWidget& window)
{
    window.show();
    awaitExposed(window);
}

void awaitExposed(QWidget& window)
{
    // On a real window system, until the compositor has configured the window:
    // weston 14 crashes when a window it has not configured yet is destroyed,
    // and the random plays make and destroy windows many times a second.
    if (QGuiApplication::platformName() != QLatin1String("offscreen") && !QTest::qWaitForWindowExposed(&window, 10000))
        qWarning("awaitExposed: %s was not exposed within 10 s", qPrintable(window.windowTitle()));
}

void OpenComposition::compose(QWidget* box, const QString& text, bool cancelAtEnd)
{
    composeText(box, text);
    text_ = text;
    cancelAtEnd_ = cancelAtEnd;
}

void OpenComposition::end(QWidget* box)
{
    if (!text_.isEmpty())
        commitText(box, cancelAtEnd_ ? QString() : text_);
    text_.clear();
}

void pressKey(Form& window, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QString text;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QChar(((modifiers & Qt::ShiftModifier) ? 'A' : 'a') + (key - Qt::Key_A));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        text = QChar('0' + (key - Qt::Key_0));
    else if (key == Qt::Key_Space)
        text = QStringLiteral(" ");
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    QCoreApplication::sendEvent(target, &press);
    QWidget* releaseTarget = window.focusWidget() ? window.focusWidget() : &window;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
    QCoreApplication::sendEvent(releaseTarget, &release);
}

void holdKey(Form& window, Qt::Key key, Qt::KeyboardModifiers modifiers, int presses)
{
    for (int n = 0; n < presses; ++n)
        pressKey(window, key, modifiers, n > 0);
}

std::vector<const Control*> focusWalk(Form& window, const std::vector<const Control*>& controls, bool forward,
                                      int limit)
{
    const auto holder = [&]() -> const Control* {
        const QWidget* focused = window.focusWidget();
        for (const Control* c : controls)
            if (focused && (c->widget() == focused || c->widget()->isAncestorOf(focused)))
                return c;
        return nullptr;
    };
    const Control* start = holder();
    std::vector<const Control*> walk;
    for (int i = 0; i < limit; ++i) {
        // Only the press moves the focus (and a key release in a text box is what Qt
        // 6.4's Wayland client cannot take without a seat).
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        QKeyEvent press(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(target, &press);
        walk.push_back(holder());
        if (walk.back() == start || walk.back() == nullptr)
            break;
    }
    return walk;
}

QStringList controlNames(const std::vector<const Control*>& walk, const std::vector<const Control*>& controls,
                         const QStringList& names)
{
    QStringList out;
    for (const Control* c : walk) {
        const auto at = std::find(controls.begin(), controls.end(), c);
        out << (at == controls.end() ? QStringLiteral("-") : names.value(int(at - controls.begin())));
    }
    return out;
}

QString focusWalkNames(Form& window, const std::vector<const Control*>& controls, const QStringList& names,
                       bool forward)
{
    return controlNames(focusWalk(window, controls, forward), controls, names).join(u' ');
}

Rect twipsOf(const QWidget* widget)
{
    const QRect g = widget->geometry();
    return Rect{pixelsToTwips(g.x()), pixelsToTwips(g.y()), pixelsToTwips(g.width()), pixelsToTwips(g.height())};
}

QString layoutMismatch(const Control& control, const Rect& table, bool autoSize)
{
    const auto text = [](const Rect& r) {
        return QStringLiteral("%1, %2, %3 x %4").arg(r.left).arg(r.top).arg(r.width).arg(r.height);
    };
    const Rect actual = control.rect();
    const QRect expectedPixels = toPixels(table);
    const QRect pixels = control.widget()->geometry();
    bool same = actual.left == table.left && actual.top == table.top && pixels.topLeft() == expectedPixels.topLeft();
    if (autoSize) {
        same = same && std::abs(actual.width - table.width) <= table.width / 4 + 60 &&
               std::abs(actual.height - table.height) <= table.height / 4 + 30;
    } else {
        same = same && actual.width == table.width && actual.height == table.height &&
               pixels.size() == expectedPixels.size();
    }
    if (same)
        return {};
    return QStringLiteral("at %1 twips (%2, %3, %4 x %5 px), table %6%7")
        .arg(text(actual))
        .arg(pixels.x())
        .arg(pixels.y())
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(text(table), autoSize ? QStringLiteral(" (auto-size)") : QString());
}

void addLayoutRows(const WindowTable& table, std::initializer_list<const char*> leftOut)
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Rect>("table");
    QTest::addColumn<bool>("autoSize");
    QTest::addColumn<QString>("container");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    for (const WindowTable::Row& row : table) {
        const bool left = std::any_of(leftOut.begin(), leftOut.end(),
                                      [&](const char* name) { return qstrcmp(name, row.name) == 0; });
        if (row.placed && !left)
            QTest::newRow(row.name) << QString::fromUtf8(row.name) << row.rect << row.autoSize
                                    << QString::fromUtf8(row.container ? row.container : "") << row.points
                                    << row.bold << row.italic;
    }
}

QString layoutAndContainerMismatch(const Control& control, const Rect& table, bool autoSize,
                                   const QWidget* containerArea)
{
    const QWidget* parent = control.widget()->parentWidget();
    // A frame holds its option buttons itself; a picture area in its inner area.
    const bool inside = parent == containerArea || (parent && parent->parentWidget() == containerArea &&
                                                    containerArea != control.form().centralWidget());
    if (!inside)
        return QStringLiteral("not in its container");
    return layoutMismatch(control, table, autoSize);
}

QString fontMismatch(const Control& control, double points, bool bold, bool italic)
{
    if (points <= 0)
        return {};
    const QFont font = control.widget()->font();
    const QFont expected = gothic(FontSpec{.points = points, .bold = bold, .italic = italic});
    if (font.pixelSize() == expected.pixelSize() && font.bold() == bold && font.italic() == italic)
        return {};
    return QStringLiteral("font %1 px%2%3, table %4 pt (%5 px)%6%7")
        .arg(font.pixelSize())
        .arg(font.bold() ? QStringLiteral(" bold") : QString(), font.italic() ? QStringLiteral(" italic") : QString())
        .arg(points)
        .arg(expected.pixelSize())
        .arg(bold ? QStringLiteral(" bold") : QString(), italic ? QStringLiteral(" italic") : QString());
}

std::optional<QPoint> seenPoint(const Control& target, const std::vector<const Control*>& stack)
{
    QWidget* area = target.widget()->parentWidget();
    QRegion seen = QRegion(target.widget()->geometry()) & area->rect();
    auto above = std::find(stack.begin(), stack.end(), &target);
    for (above = above == stack.end() ? above : above + 1; above != stack.end(); ++above)
        if ((*above)->visible())
            seen -= (*above)->widget()->geometry();
    if (seen.isEmpty())
        return std::nullopt;
    return target.widget()->mapFrom(area, seen.begin()->center());
}

int runWindowTest(int argc, char** argv, const QString& programName,
                  const std::function<std::unique_ptr<QObject>()>& makeTest)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Goes after the test object, just before the application.
    const QuietEnd quietEnd;
    initialise(programName);
    const std::unique_ptr<QObject> test = makeTest();
    return QTest::qExec(test.get(), argc, argv);
}

}  // namespace formkit::testing
