// The signals that tell a program to end from outside: SIGHUP (its terminal closed) and SIGTERM (a logout,
// kill). No handler runs for them: they are held back in every thread and taken by a watcher thread of
// their own, which only notes the first one, so the game's thread can finish the run (keep a win) at its
// next wait and then end of the signal, as a shell reports it. Ctrl+C (SIGINT) is not among them.
#pragma once

// Starts watching. Must be called before any other thread starts, so that every thread inherits the
// held-back signals; one the program was started with ignored (nohup) stays ignored. `wake` runs on the
// watcher thread when the first signal comes, to wake the game's thread from a wait of its own.
void watchEndingSignals(void (*wake)());
// The first ending signal that came, or 0.
int endingSignal();
// A descriptor that becomes readable when the first ending signal comes (for poll), or -1.
int endingSignalDescriptor();
// Waits up to ms milliseconds for an ending signal; whether one came.
bool endingSignalWithin(int ms);
// Ends the program of the signal with its default action (the shell reports 128 + its number).
[[noreturn]] void dieOfSignal(int signal);
