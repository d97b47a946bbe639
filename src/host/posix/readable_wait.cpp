// Waiting on file descriptors (see readable_wait.h).
#include "host/posix/readable_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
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

// An eventfd is a counter, one descriptor, no pipe's two ends: a write adds, a read empties it. Non-blocking,
// so that a drain never waits and a wake never blocks; close-on-exec, so that a child does not keep it.
WakeDescriptor::WakeDescriptor() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeDescriptor::~WakeDescriptor() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

void WakeDescriptor::wake() const {
    const uint64_t one = 1;
    // Fails only when the counter is full, and then it is readable already.
    [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}
