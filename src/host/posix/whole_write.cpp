// Whole writes (see whole_write.h).
#include "host/posix/whole_write.h"

#include <unistd.h>

#include <cerrno>

// Each pass moves the pointer on by what the call took, so an interrupted call resumes at the
// first unwritten byte.
int writeWhole(int handle, const void* bytes, std::size_t count) {
    const auto* next = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t written = ::write(handle, next, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // Retrying here could loop forever, and errno holds no reason.
        if (written == 0) {
            return ENOSPC;
        }
        next += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}
