// The signals of failing writes, ignored (see write_signals.h).
#include "host/posix/write_signals.h"

#include <csignal>

void ignoreWriteSignals() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}
