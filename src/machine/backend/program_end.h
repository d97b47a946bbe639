// How a run ends: with an exit code, or, when the window goes away, in the terminal.
#pragma once

// Ends the program with an exit code, printing nothing.
[[noreturn]] void endProgram(int code);
// When the window goes away while graphics is on (closed by the player, destroyed from outside, or its
// display lost), the graphics part of the run ends wherever it was: the speaker falls silent and
// `finishRun` is called from inside the key test, key read or pause the game was in. It must finish the
// run without graphics and end the program; it never returns. Without one, the program ends with 0.
void onGraphicsLost(void (*finishRun)());
// A back end calls this when its window went away; it never returns.
[[noreturn]] void graphicsLost();
// Forgets the handler (installBackend).
void resetProgramEnd();
