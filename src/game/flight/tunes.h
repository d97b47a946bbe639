// The crash and landing tunes on the speaker.
#pragma once

extern bool tunePlayed; // the outcome screen on show has played its tune

void playOutcomeTune();
