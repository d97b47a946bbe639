// The runtime error line, and the one table that turns system errors into the game's error codes.
#pragma once

#include "machine/files/code_location.h"

// Ends the program with "Runtime error NNN at <where>." and the code as exit status.
[[noreturn]] void runtimeError(int code, CodeLocation where);
// The same, with `afterLine` (when given) called once the line is written and before the program ends.
[[noreturn]] void runtimeError(int code, CodeLocation where, void (*afterLine)(int code));
// The runtime error code for a system error number; `fallback` for the ones the table does not name.
int errorCodeForErrno(int errorNumber, int fallback);
