// SDL counts its subsystems' users without locking: the window (on the game thread) and the speaker
// (on its keeper thread) start and stop theirs under this one lock.
#pragma once

#include <mutex>

std::mutex& sdlSubsystemLock();
