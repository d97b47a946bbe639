// The set-up dialogue: sound, speed and difficulty level, asked again until the answer is a level.
#pragma once

// The set-up dialogue and the run that follows it; asks again after an answer that is no level.
void runSetup();
