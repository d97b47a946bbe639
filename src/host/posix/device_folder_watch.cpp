// Watching a folder of device files (see device_folder_watch.h).
#include "host/posix/device_folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>

DeviceFolderWatch::DeviceFolderWatch(const char* folder) {
    // Non-blocking, so that takeChanges reads what there is and never waits; close-on-exec, so that a
    // program the game starts does not keep the watch.
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    // A pad's files are made when it is plugged in (IN_CREATE) and given their owner and mode by the
    // device manager a moment later (IN_ATTRIB): only then may this user open them. Pulled out, they go.
    // IN_ONLYDIR: a missing folder, or a file in its place, is no watch.
    const uint32_t events = IN_CREATE | IN_ATTRIB | IN_DELETE | IN_MOVED_TO | IN_ONLYDIR;
    if (inotify_add_watch(fd_, folder, events) < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

DeviceFolderWatch::~DeviceFolderWatch() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool DeviceFolderWatch::takeChanges() {
    if (fd_ < 0) {
        return false;
    }
    // Room for many events with names (each at most a header and NAME_MAX + 1 bytes); the events are
    // only counted, never looked into: whatever changed, SDL looks at the pads again.
    alignas(inotify_event) std::array<char, 4096> events{};
    bool changed = false;
    for (;;) {
        const ssize_t count = read(fd_, events.data(), events.size());
        if (count > 0) {
            changed = true;
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        return changed;
    }
}
