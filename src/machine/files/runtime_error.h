// The runtime error line, and the one table that turns system errors into the game's error codes.
#pragma once

#include "machine/files/code_location.h"

// Ends the program with "Runtime error NNN at <where>." and the code as exit status.
[[noreturn]] void runtimeError(int code, CodeLocation where);
// The runtime error code for a system error number; `fallback` for the ones the table does not name.
int errorCodeForErrno(int errorNumber, int fallback);
