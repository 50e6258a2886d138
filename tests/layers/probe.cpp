// SPDX-License-Identifier: MIT
// One include, compiled with the usage requirements of one layer's library: the
// layer tests build it and see whether the header can be reached from there.
#include PROBE_HEADER

int layerProbe() { return 0; }
