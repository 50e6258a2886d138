// SPDX-License-Identifier: MIT
#pragma once
// The tables the runner prints and writes into bench/README.md.

#include <string>
#include <vector>

namespace runner {

/// A Markdown table with columns padded so it also reads well in a terminal.
class Table {
public:
    explicit Table(std::vector<std::string> headers) : headers_(std::move(headers)) {}
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    bool empty() const { return rows_.empty(); }
    std::string markdown() const;

private:
    std::vector<std::string> headers_;
    std::vector<std::vector<std::string>> rows_;
};

/// Replaces what stands between the two marker lines of a file with text.
/// Returns false (and leaves the file alone) when the markers are missing.
bool replaceBetweenMarkers(const std::string& path, const std::string& begin, const std::string& end,
                           const std::string& text);

}  // namespace runner
