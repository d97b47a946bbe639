// The game's window: shows the framebuffer in the palette's colours, scaled by a whole number and kept
// at 4:3, and knows when it last did so, so that the back end can present at most once a display frame.
#pragma once

#include <SDL.h>

#include <cstdint>

class SdlWindow {
public:
    // Starts SDL's video and opens the window, showing the framebuffer; 0, or 1 when there is no display.
    int16_t open();
    // Closes the window and SDL's video, which gives the terminal back.
    void close();
    bool isOpen() const { return window_ != nullptr; }

    // Shows the framebuffer now and clears its changed mark.
    void present();
    // True when what the window shows is out of date: the frame changed, or the window was uncovered,
    // resized or lost its picture.
    bool needsPresent() const;
    // True when a whole display frame has passed since the last present.
    bool frameDue(int64_t nowNs) const { return nowNs - lastPresentNs_ >= frameIntervalNs_; }
    int64_t frameIntervalNs() const { return frameIntervalNs_; }
    // The longest a recent present took, so that a pause can tell whether one still fits.
    int64_t presentCostNs() const { return presentCostNs_; }
    uint64_t presentCount() const { return presentCount_; }

    // A window event that spoils the picture.
    void handleWindowEvent(const SDL_Event& event);
    void toggleFullscreen();

private:
    bool createWindow();
    void destroyWindow();
    void measureRefresh();
    void uploadFramebuffer();
    void warmUp();
    void show();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool damaged_ = false;
    bool textureStale_ = true;
    int64_t frameIntervalNs_ = 16'666'667;
    int64_t lastPresentNs_ = 0;
    int64_t presentCostNs_ = 0;
    uint64_t presentCount_ = 0;
};
