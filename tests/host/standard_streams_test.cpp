// A game started with standard input, output or error closed: the next file it opens never takes their
// number, and the closed stream still fails as closed. Each case runs in a child process whose streams
// the test may close.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/posix/standard_streams.h"

namespace {

// Runs the check in a child with `closed` closed before the stand-ins are put in; its exit code 0 means
// every expectation held, another code says which did not.
int inChildWithClosed(int closed, int (*check)(int closed)) {
    const pid_t pid = fork();
    if (pid == 0) {
        close(closed);
        holdClosedStandardStreams();
        _exit(check(closed));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

int checkStandIn(int closed) {
    // A file opened now gets a number above the standard ones.
    const int file = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (file <= STDERR_FILENO) {
        return 1;
    }
    char byte = 'x';
    if (closed == STDIN_FILENO) {
        // Reading fails, as from a closed stream.
        if (read(STDIN_FILENO, &byte, 1) != -1 || errno != EBADF) {
            return 2;
        }
    } else if (write(closed, &byte, 1) != -1 || errno != EBADF) {
        return 3;
    }
    return 0;
}

int checkUntouched(int) {
    // Streams that were open stay what they were: the test's own pipe still carries bytes.
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0) {
        return 4;
    }
    holdClosedStandardStreams();
    if (write(STDOUT_FILENO, "k", 1) != 1) {
        return 5;
    }
    char byte = 0;
    return read(ends[0], &byte, 1) == 1 && byte == 'k' ? 0 : 6;
}

TEST(StandardStreams, ClosedInputGetsAStandInThatFailsReads) {
    EXPECT_EQ(inChildWithClosed(STDIN_FILENO, checkStandIn), 0);
}

TEST(StandardStreams, ClosedOutputGetsAStandInThatFailsWrites) {
    EXPECT_EQ(inChildWithClosed(STDOUT_FILENO, checkStandIn), 0);
}

TEST(StandardStreams, ClosedErrorGetsAStandInThatFailsWrites) {
    EXPECT_EQ(inChildWithClosed(STDERR_FILENO, checkStandIn), 0);
}

TEST(StandardStreams, OpenStreamsAreLeftAlone) {
    // Closing the highest free number changes nothing of the standard three.
    EXPECT_EQ(inChildWithClosed(200, checkUntouched), 0);
}

} // namespace
