// glimmerquake-hall serving: the table page, the API under /api/v1/, the game's page at /play/, and the
// metrics on a port of their own, until SIGTERM or SIGINT.
#pragma once

#include <string>

#include "programs/hall/hall_options.h"

// Serves until told to end; the exit code (0 after an ending signal, once what was in flight is answered).
// program is the hall's own executable, which the verifiers run.
int serveHall(const HallOptions& options, const std::string& program);
