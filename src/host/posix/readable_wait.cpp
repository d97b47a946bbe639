// Waiting on file descriptors (see readable_wait.h).
#include "host/posix/readable_wait.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

bool waitUntilReadable(std::span<const int> fds, int timeoutMs) {
    std::vector<pollfd> watched;
    for (const int fd : fds) {
        if (fd >= 0) {
            watched.push_back({fd, POLLIN, 0});
        }
    }
    int ready = 0;
    do {
        ready = poll(watched.data(), watched.size(), timeoutMs < 0 ? -1 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

void drainReadable(int fd) {
    std::array<char, 512> dropped{};
    // A device that goes away reads as an error or the end: either way there is nothing left to drain.
    while (read(fd, dropped.data(), dropped.size()) > 0) {
    }
}
