// Sleeping until one of a few file descriptors has something to read: how a back end waits for a device
// whose library would otherwise wake every millisecond to look at it.
#pragma once

#include <span>

// Waits up to timeoutMs (no limit when negative) for one of fds to be readable; false when the time ran
// out first. A descriptor below 0 is left out.
bool waitUntilReadable(std::span<const int> fds, int timeoutMs);
// Reads and drops whatever a non-blocking descriptor holds, so that it stops being readable until
// something new comes. False when the descriptor has come to its end (a device pulled out, a pipe whose
// writer is gone): it would stay readable for ever, and its owner closes it.
bool drainReadable(int fd);

// A descriptor that any thread can make readable, to wake a wait from outside it (another thread's
// news); drainReadable quiets it again.
class WakeDescriptor {
  public:
    WakeDescriptor();
    ~WakeDescriptor();
    WakeDescriptor(const WakeDescriptor&) = delete;
    WakeDescriptor& operator=(const WakeDescriptor&) = delete;

    // -1 when the system lent none.
    int descriptor() const { return fd_; }
    void wake() const;

  private:
    int fd_ = -1;
};
