// SPDX-License-Identifier: MIT
#include "formkit/app.h"
#include "typingwindow.h"

// Hands TypingWindow to formkit's run and returns its result as exit status.
int main(int argc, char** argv) { return formkit::run<typing::TypingWindow>(argc, argv, QStringLiteral("roded")); }
