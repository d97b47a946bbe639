// The terminal's console on pipes: lines with either line end, the start of an over-long one kept, the last
// line without one, the end of input, and output into a pipe nobody reads; and its clear on a real terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "host/posix/terminal_console.h"

namespace {

// A console whose standard input is a pipe fed with `input` (then closed) and whose output is a pipe.
class PipedConsole : public ::testing::Test {
  protected:
    void feed(const std::string& input) {
        ASSERT_EQ(pipe(inputPipe_), 0);
        ASSERT_EQ(pipe(outputPipe_), 0);
        // A writer thread, so that input longer than a pipe holds does not block the test.
        writer_ = std::thread([fd = inputPipe_[1], input] {
            std::size_t done = 0;
            while (done < input.size()) {
                const ssize_t n = write(fd, input.data() + done, input.size() - done);
                if (n <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
            close(fd);
        });
        console_ = std::make_unique<TerminalConsole>(inputPipe_[0], outputPipe_[1]);
    }

    std::string drainOutput() {
        close(outputPipe_[1]);
        outputPipe_[1] = -1;
        std::string text;
        char chunk[256];
        for (ssize_t n; (n = read(outputPipe_[0], chunk, sizeof chunk)) > 0;) {
            text.append(chunk, static_cast<std::size_t>(n));
        }
        return text;
    }

    void TearDown() override {
        if (writer_.joinable()) {
            writer_.join();
        }
        for (const int fd : {inputPipe_[0], outputPipe_[0], outputPipe_[1]}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    int inputPipe_[2] = {-1, -1};
    int outputPipe_[2] = {-1, -1};
    std::thread writer_;
    std::unique_ptr<TerminalConsole> console_;
};

TEST_F(PipedConsole, ReadsLinesWithEitherLineEndAndALastLineWithoutOne) {
    feed("Y\n500\r\n\n  1 \nlast");
    for (const char* expected : {"Y", "500", "", "  1 ", "last"}) {
        const auto line = console_->readLine();
        ASSERT_TRUE(line.has_value()) << "expected the line \"" << expected << "\"";
        EXPECT_EQ(*line, expected);
    }
    EXPECT_FALSE(console_->readLine().has_value()) << "after the last line the input has ended";
    EXPECT_FALSE(console_->readLine().has_value()) << "and stays ended";
}

// Of a line longer than the game can read (255 characters of up to four bytes) only its start is kept,
// and the rest is thrown away up to its line end, so the next line comes whole.
struct LongLine {
    const char* label;
    std::string line;
    std::string kept;
};

void PrintTo(const LongLine& c, std::ostream* out) { *out << c.label; }

const std::string eAcute = "\xc3\xa9"; // two bytes in UTF-8

std::string repeated(const std::string& unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

const LongLine longLines[] = {
    {"FarLongerThanAnyBuffer", std::string(300000, 'x'), std::string(1020, 'x')},
    {"ExactlyKept", std::string(1020, 'y'), std::string(1020, 'y')},
    {"OneByteMore", std::string(1021, 'z'), std::string(1020, 'z')},
    {"ReturnAtTheLimit", std::string(1019, 'r') + "\r", std::string(1019, 'r')},
    {"ReturnPastTheLimit", std::string(1020, 'r') + "\r", std::string(1020, 'r')},
    {"Utf8Characters", repeated(eAcute, 150000), repeated(eAcute, 510)},
    {"Zeros", std::string(5000000, '\0'), std::string(1020, '\0')},
};

class LongLines : public PipedConsole, public ::testing::WithParamInterface<LongLine> {};

TEST_P(LongLines, KeepWhatTheGameReadsAndTheNextLineComesWhole) {
    const LongLine& c = GetParam();
    feed(c.line + "\nnext\n" + c.line);
    const auto first = console_->readLine();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), c.kept.size());
    EXPECT_TRUE(*first == c.kept) << "the long line's start";
    EXPECT_EQ(console_->readLine().value_or("<none>"), "next");
    const auto last = console_->readLine();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->size(), c.kept.size());
    EXPECT_TRUE(*last == c.kept) << "a last line without a line end";
    EXPECT_FALSE(console_->readLine().has_value());
}

INSTANTIATE_TEST_SUITE_P(PipedConsole, LongLines, ::testing::ValuesIn(longLines),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PipedConsole, EmptyInputHasNoLine) {
    feed("");
    EXPECT_FALSE(console_->readLine().has_value());
}

TEST_F(PipedConsole, ByteReadsShareTheLinesBuffer) {
    feed("ab\ncd\n");
    EXPECT_EQ(console_->readByte().value_or(0), 'a');
    EXPECT_EQ(console_->readLine().value_or("<none>"), "b");
    EXPECT_EQ(console_->readLine().value_or("<none>"), "cd");
    EXPECT_FALSE(console_->readByte().has_value());
}

TEST_F(PipedConsole, WritesEverythingAndClearsNothingOffATerminal) {
    feed("");
    EXPECT_TRUE(console_->write(" Sound (Y/N)? "));
    EXPECT_TRUE(console_->clear());
    EXPECT_TRUE(console_->write("\n"));
    EXPECT_EQ(drainOutput(), " Sound (Y/N)? \n");
}

TEST_F(PipedConsole, OutputIntoAClosedPipeFailsInsteadOfKillingTheGame) {
    feed("");
    close(outputPipe_[0]);
    outputPipe_[0] = -1;
    EXPECT_FALSE(console_->write(" Runtime error"));
}

// A read that waits for the rest of a line ends when the interruption comes; the part of the line that
// came is what the player typed so far, taken once, and no read waits again.
TEST(TerminalConsoleTest, InterruptedReadKeepsThePartOfTheLineThatCame) {
    int input[2];
    int interruption[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(interruption), 0);
    TerminalConsole console(input[0], STDOUT_FILENO);
    console.interruptWhenReadable(interruption[0]);
    ASSERT_EQ(write(input[1], "Y\nAn", 4), 4);
    EXPECT_EQ(console.readLine().value_or("<none>"), "Y");
    std::thread interrupter([fd = interruption[1]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write(fd, "!", 1), 1);
    });
    EXPECT_FALSE(console.readLine().has_value());
    interrupter.join();
    EXPECT_EQ(console.typedSoFar(), "An");
    EXPECT_EQ(console.typedSoFar(), "");
    ASSERT_EQ(write(input[1], "n\n", 2), 2);
    EXPECT_FALSE(console.readLine().has_value()) << "after the interruption nothing more is read";
    EXPECT_FALSE(console.readByte().has_value());
    for (const int fd : {input[0], input[1], interruption[0], interruption[1]}) {
        close(fd);
    }
}

TEST(TerminalConsoleTest, ReadErrorEndsTheInput) {
    // A descriptor open only for writing cannot be read: EBADF, an error rather than the end of input.
    const int fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    TerminalConsole console(fd, fd);
    EXPECT_FALSE(console.readLine().has_value());
    close(fd);
}

// What clear() sends to a pseudo-terminal while TERM is `term` (nothing: unset).
std::string clearOnTerminal(const std::optional<std::string>& term) {
    const char* saved = std::getenv("TERM");
    const std::optional<std::string> before =
        saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
    if (term) {
        setenv("TERM", term->c_str(), 1);
    } else {
        unsetenv("TERM");
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    std::string sent = "<no terminal>";
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
        const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        if (terminal >= 0) {
            TerminalConsole console(terminal, terminal);
            sent = console.clear() ? "" : "<failed>";
            // The marker shows where the clear's bytes end, whatever the terminal does with them.
            console.write("|");
            char chunk[64];
            for (ssize_t n;
                 sent.find('|') == std::string::npos && (n = read(master, chunk, sizeof chunk)) > 0;) {
                sent.append(chunk, static_cast<std::size_t>(n));
            }
            if (!sent.empty() && sent.back() == '|') {
                sent.pop_back();
            }
            close(terminal);
        }
    }
    if (master >= 0) {
        close(master);
    }
    if (before) {
        setenv("TERM", before->c_str(), 1);
    } else {
        unsetenv("TERM");
    }
    return sent;
}

TEST(TerminalConsoleTest, ClearsWithEscapesOnlyWhereTheTerminalKnowsThem) {
    struct Case {
        std::optional<std::string> term;
        std::string sent;
    };
    const Case cases[] = {
        {"xterm-256color", "\x1b[2J\x1b[H"},
        {"linux", "\x1b[2J\x1b[H"},
        {"dumb", "\f"},
        {"", "\f"},
        {std::nullopt, "\f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clearOnTerminal(c.term), c.sent) << "TERM=" << c.term.value_or("(unset)");
    }
}

} // namespace
