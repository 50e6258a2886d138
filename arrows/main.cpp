// SPDX-License-Identifier: MIT
#include "arrowwindow.h"
#include "formkit/app.h"

// Leaves everything to formkit's run with ArrowWindow; its result is the exit code.
int main(int argc, char** argv) { return formkit::run<arrows::ArrowWindow>(argc, argv, QStringLiteral("dido")); }
