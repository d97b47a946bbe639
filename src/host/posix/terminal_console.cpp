// The terminal's text console (see terminal_console.h).
#include "host/posix/terminal_console.h"

#include <langinfo.h>
#include <poll.h>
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
    : inputFd_(inputFd), outputFd_(outputFd), lineBytesKept_(lineBytesKept),
      readsTerminal_(isatty(inputFd) != 0), writesTerminal_(isatty(outputFd) != 0) {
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
        if (interruptFd_ >= 0) {
            // Waits for input or for the interruption, whichever comes first.
            pollfd waits[2] = {{inputFd_, POLLIN, 0}, {interruptFd_, POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
            } else if (waits[1].revents != 0) {
                interrupted_ = true;
                return false;
            }
        }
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
    // endless line (input from /dev/zero) costs no memory. What came of a line so far stays here when
    // the read is interrupted.
    for (;;) {
        if (bufferStart_ >= buffer_.size()) {
            buffer_.clear();
            bufferStart_ = 0;
            if (inputEnded_ || interrupted_ || !fillBuffer()) {
                break;
            }
        }
        lineStarted_ = true;
        const std::size_t end = buffer_.find('\n', bufferStart_);
        const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
        const std::size_t taken = std::min(lineBytesKept_ - partLine_.size(), stop - bufferStart_);
        partLine_.append(buffer_, bufferStart_, taken);
        partLineCut_ = partLineCut_ || taken < stop - bufferStart_;
        bufferStart_ = end == std::string::npos ? stop : end + 1;
        if (end != std::string::npos) {
            break;
        }
    }
    if (inputFailed_ || interrupted_ || !lineStarted_) {
        return std::nullopt;
    }
    return takePartLine();
}

std::string TerminalConsole::takePartLine() {
    std::string line = std::move(partLine_);
    if (!partLineCut_ && !line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    partLine_.clear();
    partLineCut_ = false;
    lineStarted_ = false;
    return line;
}

std::string TerminalConsole::typedSoFar() {
    // A terminal keeps a line being typed to itself until Enter; with its line editing off for a moment
    // it hands over what it holds. Only the terminal's own foreground may change its settings.
    if (isatty(inputFd_) != 0 && tcgetpgrp(inputFd_) == getpgrp()) {
        termios saved{};
        if (tcgetattr(inputFd_, &saved) == 0) {
            termios unedited = saved;
            unedited.c_lflag &= ~static_cast<tcflag_t>(ICANON);
            unedited.c_cc[VMIN] = 0;
            unedited.c_cc[VTIME] = 0;
            if (tcsetattr(inputFd_, TCSANOW, &unedited) == 0) {
                char chunk[256];
                ssize_t got = 0;
                while ((got = ::read(inputFd_, chunk, sizeof chunk)) > 0) {
                    const std::string_view part(chunk, static_cast<std::size_t>(got));
                    const std::size_t end = part.find('\n');
                    const std::size_t stop = end == std::string_view::npos ? part.size() : end;
                    const std::size_t taken = std::min(lineBytesKept_ - partLine_.size(), stop);
                    partLine_.append(part.substr(0, taken));
                    partLineCut_ = partLineCut_ || taken < stop;
                    if (end != std::string_view::npos) {
                        break;
                    }
                }
                tcsetattr(inputFd_, TCSANOW, &saved);
            }
        }
    }
    return takePartLine();
}

std::optional<uint8_t> TerminalConsole::readByte() {
    if (bufferStart_ >= buffer_.size()) {
        buffer_.clear();
        bufferStart_ = 0;
        if (inputEnded_ || interrupted_ || !fillBuffer()) {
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
