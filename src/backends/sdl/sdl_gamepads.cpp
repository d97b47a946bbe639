// The gamepads (see sdl_gamepads.h).
#include "backends/sdl/sdl_gamepads.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "backends/sdl/sdl_subsystems.h"
#include "host/posix/readable_wait.h"
#include "host/posix/system_clock.h"

namespace {

PadButton padButton(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
        return PadButton::a;
    case SDL_CONTROLLER_BUTTON_B:
        return PadButton::b;
    case SDL_CONTROLLER_BUTTON_X:
        return PadButton::x;
    case SDL_CONTROLLER_BUTTON_Y:
        return PadButton::y;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadButton::back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return PadButton::guide;
    case SDL_CONTROLLER_BUTTON_START:
        return PadButton::start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return PadButton::leftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return PadButton::rightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return PadButton::leftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return PadButton::rightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadButton::dpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadButton::dpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadButton::dpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadButton::dpadRight;
    default:
        return PadButton::other;
    }
}

} // namespace

void SdlGamepads::start() {
    if (started_) {
        return;
    }
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    const std::lock_guard<std::mutex> subsystems(sdlSubsystemLock());
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (started_) {
        inputFolder_ = std::make_unique<DeviceFolderWatch>("/dev/input");
        padNews_ = std::make_unique<WakeDescriptor>();
        waitingThread_ = SDL_ThreadID();
        SDL_AddEventWatch(notePadNews, this);
    }
}

SdlGamepads::~SdlGamepads() {
    if (padNews_) {
        SDL_DelEventWatch(notePadNews, this);
    }
}

// SDL calls this on the thread that pushes an event: a pad that no device file announces (SDL's virtual
// pads, plugged in by the program itself) and any event another thread pushes still wake the wait, as
// they would wake SDL's own.
int SDLCALL SdlGamepads::notePadNews(void* gamepads, SDL_Event* event) {
    auto& self = *static_cast<SdlGamepads*>(gamepads);
    const bool padNews = event->type == SDL_JOYDEVICEADDED || event->type == SDL_JOYDEVICEREMOVED ||
                         event->type == SDL_CONTROLLERDEVICEADDED ||
                         event->type == SDL_CONTROLLERDEVICEREMOVED;
    if (padNews || SDL_ThreadID() != self.waitingThread_) {
        self.padNews_->wake();
    }
    return 1;
}

int SdlGamepads::followUpMs(int64_t nowNs) const {
    for (const int64_t afterMs : folderFollowUpsMs) {
        const int64_t dueNs = lastFolderChangeNs_ + afterMs * 1'000'000;
        if (lastFolderChangeNs_ != 0 && dueNs > nowNs) {
            return static_cast<int>((dueNs - nowNs + 999'999) / 1'000'000);
        }
    }
    return -1;
}

void SdlGamepads::update() {
    if (started_) {
        SDL_GameControllerUpdate();
    }
}

void SdlGamepads::open(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        return;
    }
    Pad pad{controller, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)), -1};
    if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& known) { return known.id == pad.id; })) {
        // Opened twice (plugged in as SDL started): SDL counts the opens, so this one is let go.
        SDL_GameControllerClose(controller);
        return;
    }
    // A virtual pad has no device file; it changes only when the program itself sets it.
    if (const char* path = SDL_GameControllerPath(controller)) {
        pad.wakeFd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    pads_.push_back(pad);
}

void SdlGamepads::close(SDL_JoystickID id) {
    const auto pad =
        std::find_if(pads_.begin(), pads_.end(), [&](const Pad& known) { return known.id == id; });
    if (pad == pads_.end()) {
        return;
    }
    if (pad->wakeFd >= 0) {
        ::close(pad->wakeFd);
    }
    SDL_GameControllerClose(pad->controller);
    pads_.erase(pad);
}

bool SdlGamepads::handleEvent(const SDL_Event& event, PadKeys& keys) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        open(event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        close(event.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        keys = keys_.buttonPressed(padButton(event.cbutton.button));
        return true;
    case SDL_CONTROLLERAXISMOTION:
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
            keys = keys_.rightTriggerMoved(event.caxis.value);
        }
        return true;
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEREMAPPED:
        return true;
    default:
        return false;
    }
}

bool SdlGamepads::waitForDisplayOrPads(SDL_Window* window, int timeoutMs, int alsoWakeFd) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
        return false;
    }
    std::vector<int> fds;
    for (const Pad& pad : pads_) {
        fds.push_back(pad.wakeFd);
    }
    fds.push_back(inputFolder_ ? inputFolder_->descriptor() : -1);
    fds.push_back(padNews_ ? padNews_->descriptor() : -1);
    Display* display = info.info.x11.display;
    // What the window asked of the server goes out first, and what the server has already sent is
    // taken before the sleep, or the wait would sleep on it.
    XFlush(display);
    if (XPending(display) == 0) {
        fds.push_back(ConnectionNumber(display));
        fds.push_back(alsoWakeFd);
        const int followUp = followUpMs(monotonicNs());
        const int limitMs = followUp < 0    ? timeoutMs
                            : timeoutMs < 0 ? followUp
                                            : std::min(timeoutMs, followUp);
        waitUntilReadable(fds, limitMs);
    }
    for (Pad& pad : pads_) {
        // A pad pulled out ends its file before SDL hears of it: the wait then watches it no more.
        if (pad.wakeFd >= 0 && !drainReadable(pad.wakeFd)) {
            ::close(pad.wakeFd);
            pad.wakeFd = -1;
        }
    }
    if (inputFolder_ && inputFolder_->takeChanges()) {
        lastFolderChangeNs_ = monotonicNs();
    }
    if (padNews_) {
        drainReadable(padNews_->descriptor());
    }
    return true;
}
