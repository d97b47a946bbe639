// The window's key presses as PC keys: SDL's key code and scan code say which key of the PC keyboard a
// press is, and the PC keyboard's rules (pc_keys.h) say what it means; typed characters come from text
// input.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "host/input/pc_keys.h"

// What one key press means. Keys that type a character give none here: their code comes from text input
// (textCodes).
KeyTranslation translateKeyPress(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers, bool repeat);
