// Keeps a harmless X error about a window that has just closed from ending the game.
#pragma once

// Call once, before SDL's video starts, so that SDL's own X error handler passes errors on to ours.
void ignoreErrorsAboutClosedWindows();
