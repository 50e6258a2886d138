// SPDX-License-Identifier: MIT
#include "formkit/app.h"
#include "swatterwindow.h"

// Runs the swatter window through formkit and returns its exit code.
int main(int argc, char** argv) { return formkit::run<swatter::SwatterWindow>(argc, argv, QStringLiteral("dozi")); }
