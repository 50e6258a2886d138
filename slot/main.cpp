// SPDX-License-Identifier: MIT
#include "formkit/app.h"
#include "slotwindow.h"

// The exit code is whatever formkit::run returns for a SlotWindow.
int main(int argc, char** argv) { return formkit::run<slot::SlotWindow>(argc, argv, QStringLiteral("Pelkora")); }
