// The machine as the game sees it: screen, keyboard, speaker, pause, clock, random numbers, console,
// record files and the program's end. The game reaches the machine only through this header, and
// nothing it declares names SDL, a back end or a test.
#pragma once

#include "machine/backend/devices.h"
#include "machine/backend/program_end.h"
#include "machine/console/console.h"
#include "machine/files/code_location.h"
#include "machine/files/record_file_service.h"
#include "machine/random.h"
#include "machine/screen/drawing.h"
#include "machine/widths.h"
