// SPDX-License-Identifier: MIT
#include "report.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace runner {

namespace {
// Width in terminal columns: UTF-8 continuation bytes take none, and the
// letters used here (dashes, ×, ≤) take one.
size_t columns(const std::string& s)
{
    // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them. "×" is
    // the two bytes C3 97 and counts as 1.
    return size_t(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string pad(const std::string& s, size_t width)
{
    // Without min the unsigned subtraction would wrap for text wider than width; five columns in a
    // width of 3 simply get no padding.
    return s + std::string(width - std::min(width, columns(s)), ' ');
}
}  // namespace

std::string Table::markdown() const
{
    // The headers decide the number of columns: surplus cells of a row are ignored and absent ones
    // print as blanks.
    std::vector<size_t> widths;
    for (const auto& h : headers_)
        widths.push_back(std::max<size_t>(3, columns(h)));
    for (const auto& row : rows_)
        for (size_t i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], columns(row[i]));
    std::ostringstream out;
    auto line = [&](const std::vector<std::string>& cells) {
        out << '|';
        for (size_t i = 0; i < widths.size(); ++i)
            out << ' ' << pad(i < cells.size() ? cells[i] : std::string(), widths[i]) << " |";
        out << '\n';
    };
    line(headers_);
    out << '|';
    for (size_t w : widths)
        out << ' ' << std::string(w, '-') << " |";
    out << '\n';
    for (const auto& row : rows_)
        line(row);
    return out.str();
}

bool replaceBetweenMarkers(const std::string& path, const std::string& begin, const std::string& end,
                           const std::string& text)
{
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string old = buffer.str();
    const size_t from = old.find(begin);
    // The end marker is searched for from the begin marker on, so one standing earlier in the file
    // does not match.
    const size_t to = from == std::string::npos ? std::string::npos : old.find(end, from);
    if (to == std::string::npos)
        return false;
    // Both markers are kept, so the next run finds them again.
    const std::string updated = old.substr(0, from + begin.size()) + "\n" + text + old.substr(to);
    // Opening empties the file, so its old content must have been read completely by now.
    std::ofstream out(path, std::ios::trunc);
    out << updated;
    return bool(out);
}

}  // namespace runner
