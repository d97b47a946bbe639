// The program's name, as its command, its lines on standard error and the page's lines spell it.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view programName = "glimmerquake";

// A line of the program's own, as a command line tool writes it: its name first.
inline std::string programLine(std::string_view text) {
    return std::string(programName) + ": " + std::string(text);
}
