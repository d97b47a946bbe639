// The page's runs recorded as the desktop's --record records them, into memory, so that the page can
// offer the replay for download once the run is over.
#pragma once

#include "machine/backend/backend.h"

// Plays the program on the page's machine behind a recorder; never returns.
[[noreturn]] void runRecorded(Backend& machine);
