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
// When the program is told to end from outside (its terminal closed, a logout, a kill), the run ends
// wherever it was: the back end calls endRequested with the exit code a shell reports for it, from
// inside the key test, key read, pause or console read or write the game was in, on the game's own
// thread. The speaker falls silent and `finishRun` is called with the code: it must keep what the run
// must not lose, without asking or showing anything, and end the program with the code; it never
// returns. Without one, the program ends with the code.
void onEndRequested(void (*finishRun)(int code));
// A back end calls this when the program was told to end; it never returns.
[[noreturn]] void endRequested(int code);
// The run interrupted by the player (Ctrl+C in the window or the page's console, or the terminal's input
// ended where the game waits for a key): the back end calls this from inside the call the game was in,
// and the program ends at once with the code, keeping nothing.
[[noreturn]] void endAtOnce(int code);
// Forgets the handlers (installBackend).
void resetProgramEnd();
