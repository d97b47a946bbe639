// Installing a back end: every later service call goes to it, and the machine's shared parts start afresh.
#include "machine/install_backend.h"

#include "machine/backend/program_end.h"
#include "machine/console/console.h"
#include "machine/random.h"
#include "machine/screen/drawing.h"

void installBackend(Backend& chosen) {
    useBackend(chosen);
    resetScreenState();
    resetRandomState();
    resetConsoleState();
    resetProgramEnd();
}
