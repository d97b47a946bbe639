// Drawing off the screen (see scratch_screen.h).
#include "machine/screen/scratch_screen.h"

#include "machine/screen/drawing.h"
#include "machine/screen/framebuffer.h"

// Holds the framebuffer and drawing state while a ScratchScreen lives; its destructor puts both
// back, the changed flag and revision included.
struct SavedScreen {
    Framebuffer screen;
    DrawingState style;
};

ScratchScreen::ScratchScreen()
    : saved_(std::make_unique<SavedScreen>(SavedScreen{framebuffer(), drawingState()})) {
    Framebuffer& screen = framebuffer();
    screen.pixels.fill(0);
    screenReplaced();
    DrawingState& style = drawingState();
    // Carried across the reset, which would otherwise mark an open graphics screen as closed.
    const bool graphicsOpen = style.graphicsOpen;
    style = DrawingState{};
    style.graphicsOpen = graphicsOpen;
}

ScratchScreen::~ScratchScreen() {
    framebuffer() = saved_->screen;
    screenReplaced();
    drawingState() = saved_->style;
}
