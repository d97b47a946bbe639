// What the pieces of the platform's shared core tell each other; nothing outside src/platform includes it.
#pragma once

#include "platform/services.h"

// The drawing core's colours and text style, and whether the graphics screen is open.
struct DrawingState {
    uint8_t color = 15;
    uint8_t backgroundColor = 0;
    TextDirection direction = TextDirection::horizontal;
    int textSize = 1;
    bool graphicsOpen = false;
};
DrawingState& drawingState();

// True between a successful graphicsStart and graphicsClose: console lines then come from the key queue.
bool graphicsIsOpen();

// Ends the program with "Runtime error NNN at <where>." and the code as exit status.
[[noreturn]] void runtimeError(int code, CodeLocation where);
// The runtime error code for a system error number; `fallback` for the ones the table does not name.
int errorCodeForErrno(int errorNumber, int fallback);

// Each part of the core returns to its start state when a back end is installed.
void resetScreenState();
void resetRandomState();
void resetConsoleState();
