// The back end of the browser's page: the canvas, the page's keys and gamepads, a Web Audio speaker, an
// xterm.js console and record files in IndexedDB. The game's blocking calls wait on the browser through
// Asyncify: a key test, a key read and a pause follow the desktop's frame pacing, resting until a key, a
// resize or a deadline, and a drawing loop hands the page back to the browser at least once a frame.
#pragma once

#include <cstdint>
#include <deque>

#include "backends/web/web_keys.h"
#include "backends/web/web_pads.h"
#include "backends/web/web_record_storage.h"
#include "host/input/key_queue.h"
#include "host/pacing/frame_pacing.h"
#include "host/video/surface_painter.h"
#include "machine/backend/backend.h"

// The exit code of a run ended with Ctrl+C, as on the desktop.
inline constexpr int webInterruptedExitCode = 130;

class WebBackend : public Backend {
  public:
    // The page's clock (performance.now()) in nanoseconds: every time of the page goes by it.
    static int64_t clockNs();
    WebBackend();

    // A key pressed on the page while the canvas has the keys; the page carries out a full-screen toggle.
    KeyAction keyPressed(const WebKeyPress& press);
    // The page's look at a pad, once a frame while the canvas has the keys (see WebPads::look); true when
    // it put a key into the queue.
    bool padLooked(int pad, uint32_t pressedButtons, double rightTrigger);
    // A pad the page no longer shows; true when it put a key into the queue.
    bool padUnplugged(int pad);

    int16_t openScreen() override;
    void closeScreen() override;
    bool keyWaiting() override;
    uint8_t readKey() override;
    void toneOn(uint16_t hz) override;
    void toneOff() override;
    void pauseMs(uint16_t ms) override;
    CalendarDate dateNow() override;
    TimeOfDay timeNow() override;
    bool consoleWrite(std::string_view text) override;
    bool consoleClear() override;
    std::optional<std::string> consoleReadLine() override;
    bool consoleSpeaksUtf8() override { return true; }
    RecordStorage& recordStorage() override { return storage_; }
    [[noreturn]] void endProgram(int code) override;

  private:
    WindowTiming timing() const;
    void take(const PacingStep& step);
    // Whether a wait in a pause ending at the deadline is for a waiting picture's frame.
    bool waitsForFrame(const WindowTiming& window, int64_t deadlineNs) const;
    void snapshot();
    void show();
    // Hands the page to the browser for a moment when the game has kept it for a frame.
    void yieldWhenDue();
    uint8_t readTerminalKey();
    // Ctrl+C ends the run at the game's next wait.
    void endWhenAsked();
    // One key, of one or two codes, into the queue; the pads hear of it when it went in.
    bool queueKey(const uint8_t* codes, std::size_t count);
    // The pads' way into the queue: `queued` is set once a code went in.
    WebPads::QueueKey padKeysInto(bool& queued);

    KeyQueue keys_;
    WebPads pads_;
    FramePacing pacing_;
    SurfacePainter painter_;
    ScreenPixels snapshot_{};
    std::vector<uint32_t> canvasPixels_;
    bool screenOpen_ = false;
    bool quitAsked_ = false;
    bool pictureWaiting_ = false;
    int64_t lastShownNs_ = 0;
    int64_t lastYieldNs_ = 0;
    int64_t snapshotCostNs_ = 0;
    int64_t showCostNs_ = 0;
    std::deque<uint8_t> terminalBytes_;
    WebRecordStorage storage_;
};
