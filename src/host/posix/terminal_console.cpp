// The terminal's text console (see terminal_console.h).
#include "host/posix/terminal_console.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

TerminalConsole::TerminalConsole(int inputFd, int outputFd, std::size_t lineBytesKept)
    : inputFd_(inputFd), outputFd_(outputFd), lineBytesKept_(lineBytesKept) {
    // Output into a closed pipe must come back as a failed write (a runtime error), not kill the game.
    std::signal(SIGPIPE, SIG_IGN);
}

bool TerminalConsole::write(std::string_view text) {
    // Anything the program put through stdio goes first, so the console keeps its order.
    if (std::fflush(stdout) != 0) {
        return false;
    }
    while (!text.empty()) {
        const ssize_t written = ::write(outputFd_, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool TerminalConsole::clear() {
    if (isatty(outputFd_) == 0) {
        return true;
    }
    // A terminal that may not know escape sequences (TERM dumb or unset) gets a form feed, the one
    // clear that every printing or dumb terminal takes as a new page.
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::string_view(term) == "dumb") {
        return write("\f");
    }
    return write("\x1b[2J\x1b[H");
}

bool TerminalConsole::fillBuffer() {
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(inputFd_, chunk, sizeof chunk);
        if (got > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        inputEnded_ = true;
        inputFailed_ = got < 0;
        return false;
    }
}

std::optional<std::string> TerminalConsole::readLine() {
    // A terminal hands over one line per read, so nothing typed after this line is held here. Of a line
    // longer than the game can read only its start is kept; the rest is thrown away as it comes, so an
    // endless line (input from /dev/zero) costs no memory.
    std::string line;
    bool cut = false;
    bool anything = false;
    for (;;) {
        if (bufferStart_ >= buffer_.size()) {
            buffer_.clear();
            bufferStart_ = 0;
            if (inputEnded_ || !fillBuffer()) {
                break;
            }
        }
        anything = true;
        const std::size_t end = buffer_.find('\n', bufferStart_);
        const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
        const std::size_t room = lineBytesKept_ - line.size();
        const std::size_t taken = std::min(room, stop - bufferStart_);
        line.append(buffer_, bufferStart_, taken);
        cut = cut || taken < stop - bufferStart_;
        bufferStart_ = end == std::string::npos ? stop : end + 1;
        if (end != std::string::npos) {
            break;
        }
    }
    if (inputFailed_ || !anything) {
        return std::nullopt;
    }
    if (!cut && !line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

std::optional<uint8_t> TerminalConsole::readByte() {
    if (bufferStart_ >= buffer_.size()) {
        buffer_.clear();
        bufferStart_ = 0;
        if (inputEnded_ || !fillBuffer()) {
            return std::nullopt;
        }
    }
    return static_cast<uint8_t>(buffer_[bufferStart_++]);
}

bool TerminalConsole::speaksUtf8() {
    if (!utf8_) {
        // Asked of the player's locale once, and the program's own C locale put back at once.
        const char* const before = std::setlocale(LC_CTYPE, nullptr);
        const std::string saved = before != nullptr ? before : "C";
        bool utf8 = false;
        if (std::setlocale(LC_CTYPE, "") != nullptr) {
            utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        }
        std::setlocale(LC_CTYPE, saved.c_str());
        utf8_ = utf8;
    }
    return *utf8_;
}

void TerminalConsole::discardTypedInput() {
    if (isatty(inputFd_) != 0) {
        tcflush(inputFd_, TCIFLUSH);
    }
}
