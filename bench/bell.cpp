// SPDX-License-Identifier: MIT
// The floor for the beep: a bare Qt Widgets window that plays the desktop's
// bell event sound through libcanberra on the window's thread when its label
// is clicked, with the same event properties as the games' beep.

#include <canberra.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <cstdio>

namespace {

class BellLabel final : public QLabel {
public:
    BellLabel(ca_context* context, QWidget* parent) : QLabel(QStringLiteral("鳴らす"), parent), context_(context) {}

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        const int error = ca_context_play(context_, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Bell",
                                          CA_PROP_CANBERRA_XDG_THEME_NAME, "freedesktop",
                                          CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
        if (error != CA_SUCCESS)
            std::fprintf(stderr, "bench_bell: %s\n", ca_strerror(error));
    }

private:
    ca_context* context_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ca_context* context = nullptr;
    ca_context_create(&context);
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "bench_bell", nullptr);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bench_bell"));
    BellLabel label(context, &window);
    label.setGeometry(0, 0, 160, 80);
    window.resize(160, 80);
    window.show();
    const int status = app.exec();
    ca_context_destroy(context);
    return status;
}
