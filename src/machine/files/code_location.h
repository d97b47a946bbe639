// Where in the game's source a service was called from: the runtime error line names it.
#pragma once

#if __has_include(<source_location>)
#include <source_location>
#endif
#include <version>

#ifdef __cpp_lib_source_location
using CodeLocation = std::source_location;
#else
// Compilers whose library lacks std::source_location (clang 14 with libstdc++) get the same two answers
// from the builtins that std::source_location is made of.
class CodeLocation {
  public:
    constexpr CodeLocation() = default;
    static constexpr CodeLocation current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) {
        return CodeLocation(file, line);
    }
    constexpr const char* file_name() const { return file_; }
    constexpr unsigned line() const { return line_; }

  private:
    constexpr CodeLocation(const char* file, unsigned line) : file_(file), line_(line) {}
    const char* file_ = "";
    unsigned line_ = 0;
};
#endif
