// What the X server says when the game's window or its display goes away: a harmless error about a window
// that has just closed is ignored, a window destroyed from outside is noticed, and a lost connection is
// handed to the back end instead of ending the program.
#pragma once

#include <SDL.h>

// Call once, before SDL's video starts, so that SDL's own X error handler passes errors on to ours.
void ignoreErrorsAboutClosedWindows();

// From now on (the window has just opened): `displayLost` is called when the connection to the X server
// breaks, from inside whatever X call found out. It must not return.
void watchForLostWindow(SDL_Window* window, void (*displayLost)());
// The window is closing on the game's own wish: nothing more to watch.
void stopWatchingWindow();
// True once the X server has reported the watched window gone (errors about it, after it was destroyed
// by another program); asking clears the report.
bool windowDestroyedFromOutside();
// True for the event of the watched window's destruction.
bool isDestructionOfWatchedWindow(const SDL_Event& event);
// Call before SDL closes a window that another program destroyed. SDL, hiding a window it takes for
// shown, waits for the X server's word that the window is unmapped; for a window that no longer exists
// that word never comes, and under a window manager SDL may still take such a window for shown. The word
// is put in the queue for SDL to find.
void releaseWaitsForDestroyedWindow(SDL_Window* window);
