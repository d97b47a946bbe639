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

bool drainReadable(int fd) {
    std::array<char, 512> dropped{};
    for (;;) {
        const ssize_t count = read(fd, dropped.data(), dropped.size());
        if (count > 0) {
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}
