// The game's window (see sdl_window.h).
#include "backends/sdl/sdl_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backends/sdl/display_check.h"
#include "backends/sdl/quiet_errors.h"
#include "backends/sdl/sdl_subsystems.h"
#include "backends/sdl/window_icon.h"
#include "backends/sdl/x11_errors.h"
#include "backends/sdl/x11_placement.h"
#include "host/posix/system_clock.h"
#include "host/video/window_scale.h"
#include "machine/screen/framebuffer.h"

namespace {

// Shows the program's framebuffer, a grid of palette indices, in a resizable SDL window. Opening
// decides once between two paths: painting the window's surface directly, or streaming a texture
// through a renderer. A picture then goes from the framebuffer into a snapshot, and from there to
// the surface or texture. Window events don't draw: they leave flags that the next show acts on.
// The time each copy and each show takes is kept, so that the caller can plan when to present.
constexpr int64_t nsPerSecond = 1'000'000'000;
constexpr int defaultRefreshHz = 60;
constexpr int16_t noDisplay = 1;

enum class PresentChoice : uint8_t { bySystem, surface, renderer };

// GLIMMERQUAKE_PRESENT=surface or =renderer forces a way of presenting; otherwise the window paints its
// surface where that is cheap: on X11, which hands it shared memory the server reads directly.
PresentChoice presentChoice() {
    // An unset variable, or any value but these two exact lower-case words, leaves the choice to
    // the video driver.
    const char* asked = std::getenv("GLIMMERQUAKE_PRESENT");
    if (asked != nullptr && std::strcmp(asked, "surface") == 0) {
        return PresentChoice::surface;
    }
    if (asked != nullptr && std::strcmp(asked, "renderer") == 0) {
        return PresentChoice::renderer;
    }
    return PresentChoice::bySystem;
}

// Must run after SDL's video subsystem has started: until then there is no current driver, and
// without a forced choice the answer is false.
bool wantsSurface() {
    switch (presentChoice()) {
    case PresentChoice::surface:
        return true;
    case PresentChoice::renderer:
        return false;
    case PresentChoice::bySystem:
        break;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && SDL_strcasecmp(driver, "x11") == 0;
}

} // namespace

// Returns 0 when the window is open, also when it already was, and noDisplay on failure. A failure
// after SDL_InitSubSystem undoes that start, so SDL's count of users stays balanced and a later
// call can try again.
int16_t SdlWindow::open() {
    if (window_ != nullptr) {
        return 0;
    }
    {
        // The lock covers the start and any undoing of it, and is let go before the slow warm-up,
        // so the speaker's thread need not wait for that.
        const std::lock_guard<std::mutex> subsystems(sdlSubsystemLock());
        const QuietErrors quiet;
        ignoreErrorsAboutClosedWindows();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return noDisplay;
        }
        // SDL picks its driver while starting, so the name can be checked only now.
        if (!videoDriverShowsOnADisplay(SDL_GetCurrentVideoDriver())) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return noDisplay;
        }
        if (!createWindow()) {
            // createWindow() can fail with the window, or even the renderer, already made; this
            // frees whatever there is.
            destroyWindow();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return noDisplay;
        }
    }
    measureRefresh();
    SDL_StartTextInput();
    warmUp();
    // Whatever the framebuffer holds is shown at the first chance.
    framebuffer().changed = true;
    return 0;
}

void SdlWindow::warmUp() {
    // The window opens black, whatever the framebuffer still holds from an earlier graphics screen. The
    // first show sets the renderer up and is slow; the second tells what a show costs.
    snapshot_.fill(0);
    for (int round = 0; round < 2; ++round) {
        snapshotWaiting_ = true;
        // With no previous cost, recentCost() returns just the latest one, so the slow first round
        // leaves no trace in the second's figure.
        showCostNs_ = 0;
        show();
    }
}

void SdlWindow::renderTexture() {
    // The clear blackens the borders that whole-number scaling leaves around the picture.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool SdlWindow::createWindow() {
    // The screen's own size stands in if SDL cannot tell the display's usable area.
    SDL_Rect usable{0, 0, screenWidth, screenHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int scale = firstWindowScale(usable.w, usable.h);
    window_ =
        SDL_CreateWindow("Glimmerquake", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenWidth * scale,
                         screenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        return false;
    }
    applyWindowIcon(window_);
    SDL_SetWindowMinimumSize(window_, screenWidth, screenHeight);
    paintsSurface_ = false;
    surface_ = nullptr;
    if (wantsSurface()) {
        // Without this SDL puts a GL texture behind the surface, and painting it would gain nothing.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // A null surface is no failure of the window: the return below then falls back to a
        // renderer. The two are alternatives, as SDL does not allow a window's surface and a
        // renderer on the same window.
        paintsSurface_ = SDL_GetWindowSurface(window_) != nullptr;
    }
    return paintsSurface_ || createRenderer();
}

bool SdlWindow::createRenderer() {
    // No vsync: a present must never hold a pause up waiting for the display.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        return false;
    }
    SDL_RenderSetLogicalSize(renderer_, screenWidth, screenHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    // The format must match the 32-bit pixels uploadSnapshot() writes: alpha in the top byte, then
    // red, green and blue.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 screenWidth, screenHeight);
    if (texture_ == nullptr) {
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return true;
}

void SdlWindow::measureRefresh() {
    SDL_DisplayMode mode{};
    int refreshHz = defaultRefreshHz;
    // SDL gives a negative index when it cannot tell the display; the first display is asked then.
    // A rate of 0 (unknown) or outside 24 to 360 leaves the default: 1,000,000,000 / 60 gives
    // 16,666,666 ns a frame.
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
        mode.refresh_rate >= 24 && mode.refresh_rate <= 360) {
        refreshHz = mode.refresh_rate;
    }
    frameIntervalNs_ = nsPerSecond / refreshHz;
}

void SdlWindow::close() {
    // A second close stops here, so the video subsystem is given back once for each successful
    // open.
    if (window_ == nullptr) {
        return;
    }
    SDL_StopTextInput();
    destroyWindow();
    const std::lock_guard<std::mutex> subsystems(sdlSubsystemLock());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Frees in reverse order of making, since a texture belongs to its renderer and the renderer to
// its window. The surface is SDL's and goes with the window, so its pointer is merely dropped.
// Works on a half-made window too.
void SdlWindow::destroyWindow() {
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    surface_ = nullptr;
    paintsSurface_ = false;
}

namespace {

// A recent slow step (the desktop was busy) makes the pauses careful for a while, not for ever.
int64_t recentCost(int64_t previous, int64_t latest) { return std::max(latest, previous - previous / 16); }

} // namespace

void SdlWindow::snapshot() {
    const int64_t start = monotonicNs();
    snapshot_ = framebuffer().pixels;
    // From here frameChanged() is false until something sets the flag again.
    framebuffer().changed = false;
    snapshotWaiting_ = true;
    // The kept cost jumps up at once but sinks by a sixteenth at a time: after 1600 µs, a copy of
    // 200 µs leaves 1600 - 100 = 1500 µs.
    snapshotCostNs_ = recentCost(snapshotCostNs_, monotonicNs() - start);
}

void SdlWindow::uploadSnapshot() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) {
        return;
    }
    for (int y = 0; y < screenHeight; ++y) {
        // The pitch is in bytes and may be larger than a row of pixels, so the row is found by
        // bytes before the cast.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        const uint8_t* from = &snapshot_[static_cast<std::size_t>(y * screenWidth)];
        for (int x = 0; x < screenWidth; ++x) {
            // The mask keeps the index within 0 to 15, so 0x1F picks colour 15; the top byte makes
            // the pixel opaque.
            row[x] = 0xFF000000u | paletteRgb[from[x] & 0x0F];
        }
    }
    SDL_UnlockTexture(texture_);
}

void SdlWindow::showOnSurface() {
    // Asked for at each show, because SDL may replace the surface when the window changes size,
    // which makes the old pointer invalid.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        return;
    }
    // The painter writes straight into the surface's memory, so a new surface, moved pixels,
    // another size or a noted resize means its target must be set again before it paints.
    const bool whole = surface != surface_ || surface->pixels != surfacePixels_ ||
                       surface->w != surfaceWidth_ || surface->h != surfaceHeight_ || resized_;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return;
    }
    if (whole) {
        PixelTarget target{static_cast<uint8_t*>(surface->pixels),
                           surface->pitch,
                           surface->format->BytesPerPixel,
                           surface->w,
                           surface->h,
                           {}};
        for (std::size_t colour = 0; colour < paletteRgb.size(); ++colour) {
            const uint32_t rgb = paletteRgb[colour];
            // The colours are turned into the surface's own pixel format once per target, not per
            // pixel. The casts keep the low byte: for 0xFF8040, the shift by 8 gives 0xFF80 and
            // the cast 0x80.
            target.colours[colour] = SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16),
                                                static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
        }
        painter_.setTarget(target);
        surface_ = surface;
        surfacePixels_ = surface->pixels;
        surfaceWidth_ = surface->w;
        surfaceHeight_ = surface->h;
        resized_ = false;
    }
    const std::vector<PixelRect>& changed = painter_.paint(snapshot_);
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    if (whole || (damaged_ && changed.empty())) {
        // An uncovered window gets the whole surface again; nothing in it needs painting.
        SDL_UpdateWindowSurface(window_);
        return;
    }
    if (!changed.empty()) {
        std::vector<SDL_Rect> rects(changed.size());
        for (std::size_t i = 0; i < changed.size(); ++i) {
            rects[i] = {changed[i].x, changed[i].y, changed[i].width, changed[i].height};
        }
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
}

void SdlWindow::show() {
    const int64_t start = monotonicNs();
    if (paintsSurface_) {
        showOnSurface();
    } else {
        // The texture keeps its last picture, so a show that merely repairs the window skips the
        // upload.
        if (snapshotWaiting_) {
            uploadSnapshot();
        }
        renderTexture();
    }
    snapshotWaiting_ = false;
    damaged_ = false;
    // The start of the show is noted, not its end, so the time between shows does not include a
    // slow show twice.
    lastShownNs_ = start;
    ++showCount_;
    showCostNs_ = recentCost(showCostNs_, monotonicNs() - start);
}

void SdlWindow::present() {
    // An unchanged framebuffer is not copied again, but the last snapshot is still shown.
    if (frameChanged()) {
        snapshot();
    }
    show();
}

bool SdlWindow::frameChanged() const { return framebuffer().changed; }

WindowTiming SdlWindow::timing() const {
    return {frameChanged(), pictureWaiting(), lastShownNs_, frameIntervalNs_, snapshotCostNs_, showCostNs_};
}

// The two render events are handled first because they carry no window data. Anything else is read
// as a window event without a check of its type, so the caller must pass no other kinds.
void SdlWindow::handleWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_RENDER_TARGETS_RESET) {
        damaged_ = true;
        return;
    }
    if (event.type == SDL_RENDER_DEVICE_RESET) {
        // There is no renderer, and so no texture to replace, while the window paints its surface.
        if (renderer_ == nullptr) {
            return;
        }
        // The textures died with the device: make the screen's texture anew.
        if (texture_ != nullptr) {
            SDL_DestroyTexture(texture_);
        }
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     screenWidth, screenHeight);
        // The new texture is empty; this makes the next show() upload the kept snapshot, even if
        // the framebuffer has not changed.
        snapshotWaiting_ = true;
        return;
    }
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        damaged_ = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        keepMinimumSize();
        resized_ = true;
        damaged_ = true;
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        // The window may now be on a display with another refresh rate.
        measureRefresh();
        resized_ = true;
        damaged_ = true;
        break;
    default:
        break;
    }
}

void SdlWindow::keepMinimumSize() {
    // A window manager keeps to the window's minimum size; without one the X server lets any size through.
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) {
        return;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    // Only the side that is too short grows. A window already large enough is left alone, so the
    // size event this call causes does not lead to another.
    if (width < screenWidth || height < screenHeight) {
        SDL_SetWindowSize(window_, std::max(width, screenWidth), std::max(height, screenHeight));
    }
}

void SdlWindow::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!fullscreen) {
        // Noted before the switch, since afterwards SDL would report the fullscreen place; leaving
        // fullscreen without a window manager needs the old one.
        SDL_GetWindowPosition(window_, &windowedPlace_.x, &windowedPlace_.y);
        SDL_GetWindowSize(window_, &windowedPlace_.w, &windowedPlace_.h);
    }
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // With no window manager to carry out the switch, the window is placed by hand: over the whole
    // display on entering, back at the noted place on leaving.
    if (!windowManagerRuns(window_)) {
        SDL_Rect place = windowedPlace_;
        if (!fullscreen) {
            SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &place);
        }
        placeWindowOnX11(window_, place);
    }
    // The next show then sets the painter's target anew and sends the whole surface.
    resized_ = true;
    damaged_ = true;
}
