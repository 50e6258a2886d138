// SPDX-License-Identifier: MIT
#pragma once
// Every measurement of one run, rendered as the tables and the list of targets
// met and missed.

#include "measure.h"

#include <string>
#include <vector>

namespace runner {

struct Figures {
    std::vector<std::string> skipped;
    std::vector<StartupSeries> startup;
    std::vector<TimerResult> timers;
    std::vector<IdleResult> idle;
    std::vector<CpuResult> cpu;

    /// Markdown: the machine, date and command, the four tables, then the targets missed.
    std::string render(const std::string& machine, const std::string& date, const std::string& command,
                       const Setup& setup) const;
};

}  // namespace runner
