// Compares a text the game wrote with the golden text written down for it and, when they differ,
// shows the first differing line with its neighbours so that the failure reads like a diff.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace golden {

inline std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start)); // a last line without its line end, such as a prompt
            break;
        }
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

// A line as the failure shows it: blanks made visible at its ends, the line end as "$".
inline std::string shown(std::string_view line) {
    std::string out;
    for (char c : line) {
        out += c == '\n' ? std::string("$") : std::string(1, c);
    }
    return "[" + out + "]";
}

inline ::testing::AssertionResult sameText(std::string_view expected, std::string_view actual) {
    const std::vector<std::string_view> want = splitLines(expected);
    const std::vector<std::string_view> got = splitLines(actual);
    std::size_t first = 0;
    while (first < want.size() && first < got.size() && want[first] == got[first]) {
        ++first;
    }
    if (first == want.size() && first == got.size()) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream report;
    report << "texts differ from line " << first + 1 << " (expected " << want.size() << " lines, got "
           << got.size() << ")\n";
    const std::size_t from = first >= 3 ? first - 3 : 0;
    for (std::size_t i = from; i < first; ++i) {
        report << "   " << shown(want[i]) << "\n";
    }
    const std::size_t shownAfter = 6;
    for (std::size_t i = first; i < std::min(want.size(), first + shownAfter); ++i) {
        report << " - " << shown(want[i]) << "\n";
    }
    for (std::size_t i = first; i < std::min(got.size(), first + shownAfter); ++i) {
        report << " + " << shown(got[i]) << "\n";
    }
    return ::testing::AssertionFailure() << report.str();
}

} // namespace golden
