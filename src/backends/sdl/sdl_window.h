// The game's window: shows the framebuffer in the palette's colours, centred at the largest whole scale
// that fits. On X11 it paints into the window's own pixel memory and sends the X server only the tiles
// that changed; elsewhere (or when GLIMMERQUAKE_PRESENT=renderer asks for it) it goes through an SDL
// renderer, which scales a texture. Showing has two steps, so that a pause can catch what was drawn before it
// even when it cannot show it yet (a frame is not over, or the pause is too short): a snapshot copies the
// framebuffer (cheap), and showing puts the last snapshot on the screen (dear on a slow desktop).
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "host/pacing/frame_pacing.h"
#include "host/video/surface_painter.h"
#include "machine/screen/framebuffer.h"

class SdlWindow {
  public:
    // Starts SDL's video and opens the window, black; 0, or 1 when there is no display to show it on.
    int16_t open();
    // Closes the window and SDL's video, which gives the terminal back.
    void close();
    bool isOpen() const { return window_ != nullptr; }

    // Snapshot and show at once.
    void present();
    // Copies the framebuffer and clears its changed mark.
    void snapshot();
    // Puts the last snapshot on the screen.
    void show();

    // The framebuffer changed since the last snapshot.
    bool frameChanged() const;
    // The screen is behind the last snapshot: one not yet shown, or a window uncovered or resized.
    bool pictureWaiting() const { return snapshotWaiting_ || damaged_; }
    // A whole display frame has passed since the screen was last shown.
    bool frameDue(int64_t nowNs) const { return nowNs - lastShownNs_ >= frameIntervalNs_; }
    int64_t lastShownNs() const { return lastShownNs_; }
    int64_t frameIntervalNs() const { return frameIntervalNs_; }
    // What a snapshot and a show have cost lately, so that a pause can tell whether one still fits.
    int64_t snapshotCostNs() const { return snapshotCostNs_; }
    int64_t showCostNs() const { return showCostNs_; }
    uint64_t presentCount() const { return showCount_; }
    // All of the above, for the frame-pacing policy.
    WindowTiming timing() const;

    // A window or renderer event that spoils the picture.
    void handleWindowEvent(const SDL_Event& event);
    void toggleFullscreen();
    // Whether the window paints its own surface rather than a renderer's (for the benchmarks and tests),
    // and SDL's window (the back end watches it for its destruction).
    bool paintsSurface() const { return paintsSurface_; }
    SDL_Window* sdlWindow() const { return window_; }

  private:
    bool createWindow();
    bool createRenderer();
    void destroyWindow();
    void measureRefresh();
    void warmUp();
    void renderTexture();
    void uploadSnapshot();
    void showOnSurface();
    void keepMinimumSize();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    ScreenPixels snapshot_{};
    bool paintsSurface_ = false;
    SurfacePainter painter_;
    // The surface the painter paints, as it was when it was last set up.
    SDL_Surface* surface_ = nullptr;
    void* surfacePixels_ = nullptr;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    // Where the window stood before it went fullscreen.
    SDL_Rect windowedPlace_{0, 0, screenWidth, screenHeight};
    // The window's size changed: the next show paints the whole surface.
    bool resized_ = false;
    bool damaged_ = false;
    bool snapshotWaiting_ = false;
    int64_t frameIntervalNs_ = 16'666'667;
    int64_t lastShownNs_ = 0;
    int64_t snapshotCostNs_ = 0;
    int64_t showCostNs_ = 0;
    uint64_t showCount_ = 0;
};
