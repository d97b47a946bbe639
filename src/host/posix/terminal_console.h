// The text console of the terminal the game was started from: lines in from standard input, text out
// to standard output. The terminal echoes and edits the lines itself; no terminal setting is changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/backend/backend.h"

class TerminalConsole {
  public:
    // The descriptors are the terminal's own (0 and 1) in the game; tests hand in pipes. Of each line
    // only the first lineBytesKept bytes are kept.
    explicit TerminalConsole(int inputFd = 0, int outputFd = 1,
                             std::size_t lineBytesKept = consoleLineBytesKept);

    // Writes all of the text at once; false when the output fails (a closed pipe is a failure).
    bool write(std::string_view text);
    // Clears a terminal screen and homes the cursor (a form feed when TERM is dumb or unset); on
    // anything but a terminal it writes nothing.
    bool clear();
    // One line without its line end ("\n" or "\r\n"), cut to its first lineBytesKept bytes (the rest of
    // a longer line is read and thrown away); a last line without a line end counts; nothing at the end
    // of input or after a read error.
    std::optional<std::string> readLine();
    // The next byte of input, line end included; nothing at the end of input or after a read error.
    std::optional<uint8_t> readByte();
    // Whether the terminal's characters are UTF-8, as the locale (LC_ALL, LC_CTYPE, LANG) says.
    bool speaksUtf8();
    // From now on a read that waits ends, without input, once `fd` becomes readable (the program is
    // told to end); the part of a line that came stays for typedSoFar.
    void interruptWhenReadable(int fd) { interruptFd_ = fd; }
    // The line the player has typed so far and not finished: what came of it, and what a terminal still
    // holds of it, cut to lineBytesKept bytes.
    std::string typedSoFar();
    // Whether the input, and the output, were a terminal when the game started (a terminal that has hung
    // up no longer says it is one).
    bool readsTerminal() const { return readsTerminal_; }
    bool writesTerminal() const { return writesTerminal_; }
    // Throws away whatever has been typed into a terminal and not yet read.
    void discardTypedInput();

  private:
    bool fillBuffer();
    std::string takePartLine();

    int inputFd_;
    int outputFd_;
    std::size_t lineBytesKept_;
    bool readsTerminal_;
    bool writesTerminal_;
    std::string buffer_;
    std::size_t bufferStart_ = 0;
    bool inputEnded_ = false;
    bool inputFailed_ = false;
    int interruptFd_ = -1;
    bool interrupted_ = false;
    // The line being read: what came of it so far, kept up to lineBytesKept bytes.
    std::string partLine_;
    bool partLineCut_ = false;
    bool lineStarted_ = false;
    std::optional<bool> utf8_;
};
