// The back end's pause: the window is kept alive and shown while it lasts, and it ends on time without
// keeping a core busy (see frame_pacing.h).
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/system_clock.h"

void SdlBackend::take(const PacingStep& step) {
    switch (step.action) {
    case PacingAction::snapshot:
        window_.snapshot();
        break;
    case PacingAction::show:
        window_.show();
        break;
    case PacingAction::present:
        window_.present();
        break;
    case PacingAction::waitForEvents:
        waitForEvents(step.waitMs);
        break;
    case PacingAction::sleep:
        sleepUntilNs(step.untilNs);
        break;
    case PacingAction::spin:
        while (monotonicNs() < step.untilNs) {
        }
        break;
    case PacingAction::carryOn:
        break;
    }
}

void SdlBackend::pauseMs(uint16_t ms) {
    pacing_.pauseStarts(monotonicNs(), static_cast<int64_t>(ms) * FramePacing::nsPerMs);
    for (;;) {
        const PacingStep step = pacing_.duringPause(window_.timing(), window_.isOpen(), monotonicNs());
        if (step.action == PacingAction::carryOn) {
            break;
        }
        take(step);
    }
    pacing_.pauseEnds();
}
