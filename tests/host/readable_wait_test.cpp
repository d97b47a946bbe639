// Waiting on file descriptors: a pipe stands in for a device.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "host/posix/readable_wait.h"
#include "host/posix/system_clock.h"

namespace {

// Checks waiting on several descriptors at once and the draining that quiets them, using real
// pipes and a wake descriptor. A test lists descriptors, waits, drains and waits again, because
// readiness lasts until the bytes are read. The pipe helper owns both ends and closes them on
// destruction, so a list is valid only while its pipes live.
struct Pipe {
    std::array<int, 2> ends{-1, -1};
    // Non-blocking, so reading an emptied pipe whose write end is open returns at once instead of
    // hanging.
    Pipe() { EXPECT_EQ(pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe() {
        close(ends[0]);
        close(ends[1]);
    }
    int reading() const { return ends[0]; }
    void put(const char* text, size_t length) const {
        EXPECT_EQ(write(ends[1], text, length), ssize_t(length));
    }
};

TEST(ReadableWaitTest, TimesOutWhenNothingComes) {
    const Pipe quiet;
    // The -1 entry must neither end the wait nor count as readable.
    const int fds[] = {-1, quiet.reading()};
    const int64_t start = monotonicNs();
    EXPECT_FALSE(waitUntilReadable(fds, 30));
    // The wait takes milliseconds, the clock gives nanoseconds: 30 ms is 30'000'000 ns.
    EXPECT_GE(monotonicNs() - start, 30'000'000);
}

TEST(ReadableWaitTest, WakesForTheOneThatHasSomethingAndDrainingQuietsIt) {
    const Pipe quiet;
    const Pipe busy;
    // More than one read's worth, so the drain must loop.
    const std::array<char, 2000> bytes{};
    busy.put(bytes.data(), bytes.size());
    const int fds[] = {quiet.reading(), busy.reading()};
    EXPECT_TRUE(waitUntilReadable(fds, -1));
    EXPECT_TRUE(drainReadable(busy.reading()));
    EXPECT_FALSE(waitUntilReadable(fds, 0)) << "drained, the pipe is quiet again";
    busy.put("x", 1);
    EXPECT_TRUE(waitUntilReadable(fds, 1000));
}

TEST(ReadableWaitTest, ADescriptorAtItsEndIsToldApart) {
    Pipe ended;
    ended.put("last", 4);
    close(ended.ends[1]);
    // Keeps the destructor from closing the same number twice, when it might already belong to
    // another descriptor.
    ended.ends[1] = -1;
    const int fds[] = {ended.reading()};
    EXPECT_TRUE(waitUntilReadable(fds, 0));
    EXPECT_FALSE(drainReadable(ended.reading())) << "drained to its end";
    EXPECT_TRUE(waitUntilReadable(fds, 0)) << "an ended descriptor stays readable: its owner must close it";
}

TEST(ReadableWaitTest, AWakeFromAnotherThreadEndsTheWaitAndDrainingQuietsIt) {
    const WakeDescriptor waker;
    ASSERT_GE(waker.descriptor(), 0);
    const int fds[] = {waker.descriptor()};
    EXPECT_FALSE(waitUntilReadable(fds, 0));
    std::thread other([&waker] { waker.wake(); });
    EXPECT_TRUE(waitUntilReadable(fds, 5000));
    other.join();
    // A second wake before any drain: one drain must quiet both.
    waker.wake();
    EXPECT_TRUE(drainReadable(waker.descriptor()));
    EXPECT_FALSE(waitUntilReadable(fds, 0)) << "drained, it sleeps again";
}

} // namespace
