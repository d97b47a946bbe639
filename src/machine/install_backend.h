// Putting the machine together: the back end that every service call goes to from now on.
#pragma once

#include "machine/backend/backend.h"

// Installs the back end for everything that follows and resets the machine's shared parts: a black
// framebuffer, colour 15 (white) on 0, horizontal size-1 text, random seed 0, no console line started,
// graphics closed, no handler for a lost window or the screenshot key.
void installBackend(Backend& backend);
