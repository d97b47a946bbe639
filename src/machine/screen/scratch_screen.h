// Drawing off the screen: for pictures the game makes of its own art (its icon) with the same drawing
// calls as the play screens, without touching what the player sees.
#pragma once

#include <memory>

struct SavedScreen;

// While one lives, drawing goes to a blank black page with white size-1 horizontal text; when it ends,
// the screen's pixels, its change marks, the colours and the text style are exactly as they were.
class ScratchScreen {
  public:
    ScratchScreen();
    ~ScratchScreen();
    ScratchScreen(const ScratchScreen&) = delete;
    ScratchScreen& operator=(const ScratchScreen&) = delete;

  private:
    std::unique_ptr<SavedScreen> saved_;
};
