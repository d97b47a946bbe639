// Where the window stands on an X server that has no window manager. SDL asks the window manager to make
// a window fullscreen and to bring it back; with none running nothing moves, yet SDL takes the window to
// have the display's size, and keeps believing so after the way back. The game's window then places
// itself.
#pragma once

#include <SDL.h>

// Whether a window manager looks after the window (always true off X11).
bool windowManagerRuns(SDL_Window* window);
// Moves and sizes the window on the X server directly, as a window manager would.
void placeWindowOnX11(SDL_Window* window, const SDL_Rect& place);
