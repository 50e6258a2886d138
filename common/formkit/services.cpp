// SPDX-License-Identifier: MIT
#include "services.h"

#include "ibusengine.h"
#include "quietend.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>
#include <chrono>

namespace formkit {

void Generator::seed(std::uint64_t value)
{
    std::seed_seq seq{std::uint32_t(value), std::uint32_t(value >> 32)};
    engine_.seed(seq);
}

float Generator::next()
{
    // 24 bits fit a float's mantissa exactly, so the result never rounds up to 1.
    return float(engine_() >> 40) * (1.0f / 16777216.0f);
}

namespace {
// The width in pixels a window manager needs to show a box's title whole in its frame.
int messageBoxTitleRoom(const QString& title)
{
    // Window managers draw titles in a bold face of about the desktop's size, beside
    // an icon and up to three buttons (minimise, maximise, close) as tall as the bar.
    QFont face = QApplication::font();
    face.setBold(true);
    const QFontMetrics metrics(face);
    const int button = std::max(24, 2 * metrics.height());
    return metrics.horizontalAdvance(title) + 4 * button + 2 * metrics.height();
}
}  // namespace

namespace {
// A message box that goes with Qt's Wayland frame-callback thread held still (FrameHold).
class HeldBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    ~HeldBox() override
    {
        if (isVisible())
            hide();
    }
    void setVisible(bool visible) override
    {
        if (!visible && isVisible()) {
            const FrameHold hold;
            QMessageBox::setVisible(false);
            return;
        }
        QMessageBox::setVisible(visible);
    }
};
}  // namespace

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* owner, const QString& text, const QString& meaning)
{
    std::unique_ptr<QMessageBox> box = std::make_unique<HeldBox>(QMessageBox::NoIcon,
                                             owner ? owner->windowTitle() : QApplication::applicationName(), text,
                                             QMessageBox::Ok, owner);
    // Wide enough for the frame to show the title whole; text and button stay centred.
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    // The text's label is the one that shows the box's text (the icon's shows none).
    const auto labels = box->findChildren<QLabel*>();
    const auto shown = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == box->text(); });
    QLabel* label = shown != labels.end() ? *shown : nullptr;
    if (grid && label && grid->indexOf(label) >= 0) {
        // The room goes to the text's own column, so that the text stays in the middle.
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
        const QMargins margins = grid->contentsMargins();
        const int room = messageBoxTitleRoom(box->windowTitle()) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), column);
        label->setAlignment(Qt::AlignCenter);
        // The text's column starts after the room of an icon the box does not show:
        // as much again on the right keeps the text in the middle of the box.
        box->adjustSize();
        grid->activate();
        label->setContentsMargins(0, 0, std::max(0, label->x() - margins.left()), 0);
    }
    if (auto* buttons = box->findChild<QDialogButtonBox*>())
        buttons->setCenterButtons(true);
    // Read from the Qt the program runs on, which may be later than the one it was built with.
    const QString spoken = messageBoxDescription(text, meaning, QVersionNumber::fromString(QLatin1String(qVersion())));
    if (!spoken.isEmpty())
        box->setAccessibleDescription(spoken);
    return box;
}

QString messageBoxDescription(const QString& text, const QString& meaning, const QVersionNumber& runningQt)
{
    // A screen reader reads an alert's description after its text. Orca 48 reads a
    // Qt 6.8 box by its title and description alone, not by its text: there the
    // description says the text too.
    if (runningQt < QVersionNumber(6, 8))
        return meaning;
    return meaning.isEmpty() ? text : text + QStringLiteral("、") + meaning;
}

void QtServices::messageBox(QWidget* owner, const QString& text) { makeMessageBox(owner, text)->exec(); }

void QtServices::messageBox(QWidget* owner, const QString& text, const QString& meaning)
{
    makeMessageBox(owner, text, meaning)->exec();
}

void QtServices::beep() { bell_.ring(); }

void Services::announceHeld(QWidget* owner, const QString& text, Urgency urgency, int heldMs)
{
    Q_UNUSED(heldMs);
    if (urgency == Urgency::Urgent)
        announceUrgently(owner, text);
    else
        announce(owner, text);
}

void QtServices::announce(QWidget* owner, const QString& text) { Announcer::announce(owner, text, Urgency::Polite); }

void QtServices::announceUrgently(QWidget* owner, const QString& text)
{
    Announcer::announce(owner, text, Urgency::Urgent);
}

void QtServices::end()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::exit(0);
}

void QtServices::randomize()
{
    // Nanoseconds plus a counter: two reseeds in the same instant still differ.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto nanos = std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    ++reseeds_;
    generator_.seed(nanos ^ (reseeds_ * 0x9E3779B97F4A7C15ull));
}

float QtServices::rnd() { return generator_.next(); }

QString switchKeyFor(const QString& imModule, const QString& imModules, const QString& xModifiers)
{
    const auto keyOf = [](const QString& name) -> QString {
        const QString im = name.trimmed().toLower();
        if (im.startsWith(QLatin1String("fcitx")))
            return QStringLiteral("Ctrl+Space");
        if (im.startsWith(QLatin1String("ibus")))
            return QStringLiteral("Super+Space");
        return {};
    };
    if (!imModule.trimmed().isEmpty())
        return keyOf(imModule);
    for (const QString& im : imModules.split(u';', Qt::SkipEmptyParts)) {
        if (const QString key = keyOf(im); !key.isEmpty())
            return key;
    }
    const qsizetype at = xModifiers.indexOf(QLatin1String("@im="));
    return at < 0 ? QString() : keyOf(xModifiers.mid(at + 4));
}

QString inputMethodOnWith(const QString& switchKey, const QString& ibusEngine)
{
    if (switchKey == QLatin1String("Super+Space") && ibusEngine.startsWith(QLatin1String("mozc")))
        return QStringLiteral("ひらがなキーか、入力メニューの「ひらがな」");
    return switchKey;
}

QString QtServices::inputMethodSwitchKey() const
{
    const QString key = switchKeyFor(qEnvironmentVariable("QT_IM_MODULE"), qEnvironmentVariable("QT_IM_MODULES"),
                                     qEnvironmentVariable("XMODIFIERS"));
    return key == QLatin1String("Super+Space") ? inputMethodOnWith(key, ibusGlobalEngine()) : key;
}

}  // namespace formkit
