// Stand-ins for closed standard streams (see standard_streams.h).
#include "host/posix/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

void holdClosedStandardStreams() {
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lowest free number is this one, the lower ones being taken by now. Opened the wrong way
        // round, it fails every read (input) or write (output) with EBADF, as the closed stream did.
        const int standIn = open("/dev/null", stream == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (standIn >= 0 && standIn != stream) {
            dup2(standIn, stream);
            close(standIn);
        }
    }
}
