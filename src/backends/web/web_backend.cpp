// The page's back end (see web_backend.h); what it asks of the page is in page/*.js, a file by concern.
#include "backends/web/web_backend.h"

#include <cstdlib>

#include "machine/backend/program_end.h"
#include "machine/screen/framebuffer.h"

extern "C" {
double gq_now_ms();
// Waits until a page event (a key, a resize, the page shown or hidden) or ms milliseconds (ms < 0: no limit).
void gq_wait_for_events(int ms);
// Waits until performance.now() reaches the instant, on time to a fraction of a millisecond, or until a key
// asks to end the run.
void gq_sleep_until(double ms);
// The end of a pause that started at startMs and asked for ms, for the benchmarks' tick period and pace.
void gq_pause_ended(double startMs, int ms);
// Lets the browser run its queued work once.
void gq_hop();
void gq_screen_shown(int graphics);
// Puts the rectangles (x, y, width, height each) of the RGBA pixels (640 wide) on the canvas.
void gq_canvas_put(const uint32_t* pixels, const PixelRect* rects, int count);
void gq_tone_on(int hz);
void gq_tone_off();
// year, month, day, day of the week, hour, minute, second, hundredth.
void gq_local_time(int* fields);
int gq_console_write(const char* text, int length);
void gq_console_clear();
// The next line typed into the terminal, malloc'ed, without its line end; null once Ctrl+C was typed there.
char* gq_console_read_line();
void gq_end_program(int code);
}

static_assert(sizeof(PixelRect) == 4 * sizeof(int), "the page reads a rectangle as four ints");

namespace {

constexpr int64_t nsPerMs = FramePacing::nsPerMs;
// The browser shows a frame at most this often; a game that holds the page longer makes it stutter.
constexpr int64_t frameNs = 16'666'667;

int64_t nowNs() { return static_cast<int64_t>(gq_now_ms() * 1e6); }

double msOf(int64_t ns) { return static_cast<double>(ns) / 1e6; }

// The canvas's RGBA bytes, as one little-endian word.
uint32_t canvasColour(uint32_t rgb) {
    const uint32_t red = (rgb >> 16) & 0xFF;
    const uint32_t green = (rgb >> 8) & 0xFF;
    const uint32_t blue = rgb & 0xFF;
    return 0xFF000000u | blue << 16 | green << 8 | red;
}

} // namespace

int64_t WebBackend::clockNs() { return nowNs(); }

WebBackend::WebBackend() : canvasPixels_(static_cast<std::size_t>(screenWidth * screenHeight)) {
    PixelTarget target;
    target.pixels = reinterpret_cast<uint8_t*>(canvasPixels_.data());
    target.pitch = screenWidth * 4;
    target.bytesPerPixel = 4;
    target.width = screenWidth;
    target.height = screenHeight;
    for (std::size_t i = 0; i < paletteRgb.size(); ++i) {
        target.colours[i] = canvasColour(paletteRgb[i]);
    }
    painter_.setTarget(target);
}

// ---- Screen ----

int16_t WebBackend::openScreen() {
    keys_.clear();
    pads_.forgetLooks();
    screenOpen_ = true;
    pictureWaiting_ = false;
    painter_.repaintAll();
    gq_screen_shown(1);
    snapshot();
    show();
    return 0;
}

void WebBackend::closeScreen() {
    screenOpen_ = false;
    keys_.clear();
    pads_.forgetLooks();
    gq_screen_shown(0);
}

WindowTiming WebBackend::timing() const {
    WindowTiming window;
    window.frameChanged = framebuffer().changed;
    window.pictureWaiting = pictureWaiting_;
    window.lastShownNs = lastShownNs_;
    window.frameIntervalNs = frameNs;
    window.snapshotCostNs = snapshotCostNs_;
    window.showCostNs = showCostNs_;
    return window;
}

void WebBackend::snapshot() {
    const int64_t start = nowNs();
    snapshot_ = framebuffer().pixels;
    framebuffer().changed = false;
    pictureWaiting_ = true;
    snapshotCostNs_ = nowNs() - start;
}

void WebBackend::show() {
    const int64_t start = nowNs();
    const std::vector<PixelRect>& changed = painter_.paint(snapshot_);
    if (!changed.empty()) {
        gq_canvas_put(canvasPixels_.data(), changed.data(), static_cast<int>(changed.size()));
    }
    pictureWaiting_ = false;
    lastShownNs_ = nowNs();
    showCostNs_ = lastShownNs_ - start;
}

void WebBackend::take(const PacingStep& step) {
    switch (step.action) {
    case PacingAction::snapshot:
        snapshot();
        break;
    case PacingAction::show:
        show();
        break;
    case PacingAction::present:
        snapshot();
        show();
        break;
    case PacingAction::waitForEvents:
        gq_wait_for_events(step.waitMs);
        lastYieldNs_ = nowNs();
        break;
    case PacingAction::sleep:
    case PacingAction::spin:
        // The page's sleep is already on time to a fraction of a millisecond: nothing is left to spin.
        gq_sleep_until(msOf(step.untilNs));
        lastYieldNs_ = nowNs();
        break;
    case PacingAction::carryOn:
        break;
    }
    endWhenAsked();
}

void WebBackend::endWhenAsked() {
    if (quitAsked_) {
        endAtOnce(webInterruptedExitCode);
    }
}

void WebBackend::yieldWhenDue() {
    if (nowNs() - lastYieldNs_ >= frameNs) {
        gq_hop();
        lastYieldNs_ = nowNs();
        endWhenAsked();
    }
}

// ---- Keys ----

KeyAction WebBackend::keyPressed(const WebKeyPress& press) {
    const KeyTranslation translation = translateWebKey(press);
    switch (translation.action) {
    case KeyAction::queue:
        queueKey(translation.codes.data(), translation.count);
        break;
    case KeyAction::quit:
        // The page's event handler cannot end the game: the game's next wait does.
        quitAsked_ = true;
        break;
    case KeyAction::toggleFullscreen:
    case KeyAction::screenshot:
    case KeyAction::none:
        break;
    }
    return translation.action;
}

bool WebBackend::queueKey(const uint8_t* codes, std::size_t count) {
    if (!keys_.push({codes, count})) {
        return false;
    }
    // A key of two codes (0, then a scan code) is neither a digit nor b, whatever its scan code's value.
    if (count == 1) {
        pads_.keyQueued(codes[0]);
    }
    return true;
}

WebPads::QueueKey WebBackend::padKeysInto(bool& queued) {
    return [this, &queued](uint8_t code) {
        const bool wentIn = keys_.push({&code, 1});
        queued = queued || wentIn;
        return wentIn;
    };
}

bool WebBackend::padLooked(int pad, uint32_t pressedButtons, double rightTrigger) {
    if (!screenOpen_) {
        return false;
    }
    bool queued = false;
    pads_.look(pad, pressedButtons, rightTrigger, padKeysInto(queued));
    return queued;
}

bool WebBackend::padUnplugged(int pad) {
    bool queued = false;
    pads_.unplugged(pad, padKeysInto(queued));
    return queued;
}

bool WebBackend::keyWaiting() {
    if (!screenOpen_) {
        return !keys_.empty();
    }
    pacing_.keyTested(framebuffer().revision);
    if (!keys_.empty()) {
        return true;
    }
    take(pacing_.keyTestStep(timing(), nowNs()));
    yieldWhenDue();
    return !keys_.empty();
}

uint8_t WebBackend::readKey() {
    if (!screenOpen_) {
        return keys_.empty() ? readTerminalKey() : keys_.pop();
    }
    while (keys_.empty()) {
        take(FramePacing::keyReadStep(timing()));
    }
    return keys_.pop();
}

uint8_t WebBackend::readTerminalKey() {
    // Without the canvas the only keys are the terminal's, which hands them over a line at a time.
    while (terminalBytes_.empty()) {
        const std::optional<std::string> line = consoleReadLine();
        terminalBytes_.insert(terminalBytes_.end(), line->begin(), line->end());
        terminalBytes_.push_back('\n');
    }
    const uint8_t byte = terminalBytes_.front();
    terminalBytes_.pop_front();
    return byte == '\n' ? 13 : byte;
}

// ---- Pause ----

void WebBackend::pauseMs(uint16_t ms) {
    const int64_t start = nowNs();
    const int64_t deadline = start + static_cast<int64_t>(ms) * nsPerMs;
    pacing_.pauseStarts(start, static_cast<int64_t>(ms) * nsPerMs);
    for (;;) {
        const WindowTiming window = timing();
        const PacingStep step = pacing_.duringPause(window, screenOpen_, nowNs());
        if (step.action == PacingAction::carryOn) {
            break;
        }
        if (step.action == PacingAction::waitForEvents && !waitsForFrame(window, deadline)) {
            // Nothing runs in the game until the pause is over (keys go into the queue without it), so
            // the wait, the sleep and the spin that follow it are one sleep to the deadline.
            gq_sleep_until(msOf(deadline));
            lastYieldNs_ = nowNs();
            endWhenAsked();
            continue;
        }
        take(step);
    }
    pacing_.pauseEnds();
    gq_pause_ended(msOf(start), ms);
}

bool WebBackend::waitsForFrame(const WindowTiming& window, int64_t deadlineNs) const {
    // The pacing wakes a pause early only to show a waiting picture at its frame.
    return !window.frameChanged && window.pictureWaiting &&
           window.lastShownNs + window.frameIntervalNs < deadlineNs - FramePacing::windowCareNs;
}

// ---- Speaker, clock, console, end ----

void WebBackend::toneOn(uint16_t hz) { gq_tone_on(hz); }

void WebBackend::toneOff() { gq_tone_off(); }

CalendarDate WebBackend::dateNow() {
    int fields[8] = {};
    gq_local_time(fields);
    return {static_cast<uint16_t>(fields[0]), static_cast<uint16_t>(fields[1]),
            static_cast<uint16_t>(fields[2]), static_cast<uint16_t>(fields[3])};
}

TimeOfDay WebBackend::timeNow() {
    int fields[8] = {};
    gq_local_time(fields);
    return {static_cast<uint16_t>(fields[4]), static_cast<uint16_t>(fields[5]),
            static_cast<uint16_t>(fields[6]), static_cast<uint16_t>(fields[7])};
}

bool WebBackend::consoleWrite(std::string_view text) {
    return gq_console_write(text.data(), static_cast<int>(text.size())) == 0;
}

bool WebBackend::consoleClear() {
    gq_console_clear();
    return true;
}

std::optional<std::string> WebBackend::consoleReadLine() {
    char* line = gq_console_read_line();
    if (line == nullptr) {
        endAtOnce(webInterruptedExitCode);
    }
    std::string text(line);
    std::free(line);
    return text;
}

void WebBackend::endProgram(int code) {
    gq_tone_off();
    screenOpen_ = false;
    // The page offers a new run; this one waits for ever, and is dropped with its page's module.
    gq_end_program(code);
    std::abort();
}
