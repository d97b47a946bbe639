// SIGHUP and SIGTERM taken by a watcher thread (see ending_signals.h).
#include "host/posix/ending_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <system_error>
#include <thread>

namespace {

std::atomic<int> firstSignal{0};
int signalledRead = -1;
int signalledWrite = -1;
sigset_t watched;

// How long the run may take to finish after the first signal before the watcher ends it itself: the run
// keeps its win in a moment, but a program that hangs must still go when it is told to.
constexpr time_t secondsToFinish = 10;

void watch(void (*wake)()) {
    int signal = 0;
    while (sigwait(&watched, &signal) != 0) {
    }
    firstSignal.store(signal);
    const char note = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalledWrite, &note, 1);
    if (wake != nullptr) {
        wake();
    }
    // A terminal that closes sends its hang-up twice (to the game and, through its shell, again): later
    // signals are taken here and change nothing while the run finishes.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += secondsToFinish;
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > deadline.tv_sec ||
            (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec)) {
            break;
        }
        timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
        if (left.tv_nsec < 0) {
            left.tv_sec -= 1;
            left.tv_nsec += 1000000000L;
        }
        sigtimedwait(&watched, nullptr, &left);
    }
    dieOfSignal(signal);
}

} // namespace

void watchEndingSignals(void (*wake)()) {
    if (signalledRead >= 0) {
        return;
    }
    sigemptyset(&watched);
    for (const int signal : {SIGHUP, SIGTERM}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            sigaddset(&watched, signal);
        }
    }
    int ends[2];
    if (sigisemptyset(&watched) != 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    signalledRead = ends[0];
    signalledWrite = ends[1];
    pthread_sigmask(SIG_BLOCK, &watched, nullptr);
    try {
        std::thread(watch, wake).detach();
    } catch (const std::system_error&) {
        // No thread to take them: the signals end the program at once, as they always did.
        pthread_sigmask(SIG_UNBLOCK, &watched, nullptr);
        ::close(ends[0]);
        ::close(ends[1]);
        signalledRead = -1;
        signalledWrite = -1;
    }
}

int endingSignal() { return firstSignal.load(); }

int endingSignalDescriptor() { return signalledRead; }

bool endingSignalWithin(int ms) {
    if (endingSignal() != 0) {
        return true;
    }
    if (signalledRead < 0) {
        return false;
    }
    pollfd signalled{signalledRead, POLLIN, 0};
    while (::poll(&signalled, 1, ms) < 0 && errno == EINTR) {
    }
    return endingSignal() != 0;
}

void dieOfSignal(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    _exit(128 + signal);
}
