// The README's screenshots: short scripted runs of the whole game, each caught at one moment.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "machine/pictures/palette_png.h"

struct Scene {
    std::string name; // the file's name without .png
    PalettePicture picture;
};

// Plays every scene in a fresh temporary folder (the runs write a record file) and returns the pictures;
// empty when a run did not reach its moment.
std::vector<Scene> playScenes();

// Records a landing, from the title menu to the closing message, into a replay at path (the keys' times on
// the virtual clock); false when it cannot be written.
bool recordLandingReplay(const std::filesystem::path& path);
// Records, with sound on at speed 500, a landing by the hidden key A (so only the landing tune sounds),
// with q pressed well after the title menu is back, so that a watcher sees its last screen for a while.
bool recordTuneReplay(const std::filesystem::path& path);
