// The README's screenshots (see scenes.h). Each run is the whole program on the scripted back end, with
// the keys and lines a player would type; the picture is caught at the first key test or pause of the
// moment the scene shows.
#include "scenes.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/replay_runs.h"
#include "backends/replay/replay_recorder.h"
#include "backends/scripted/scripted_backend.h"
#include "game/flow/program.h"
#include "game/state.h"
#include "machine/install_backend.h"
#include "machine/services.h"

namespace {

// At speed 500 a flight's ticks end their pauses at 15 + 500 k ms, and tick k leaves the craft at
// y 2 + 10 k. Thrust 9 from tick 42 lands it at the end of tick 51, 26010 ms in; the landing tune
// then plays until 35010 ms. Without thrust the craft falls past the ground line in tick 43.
constexpr uint64_t thrustFromMs = 15 + 500 * 42;
constexpr uint64_t landingEnterMs = 30010;
constexpr uint64_t crashEnterMs = 40000;
// The tick's pause at speed 500 shows the craft and the panel; tick 24 has the craft half-way down.
constexpr uint16_t tickMs = 500;
constexpr uint64_t midFlightMs = 15 + 500 * 24;
constexpr int menuKeyTests = 200;

// The scripted back end, catching the screen the first time `moment` holds at a key test or a pause.
class Camera : public ScriptedBackend {
  public:
    enum class At { keyTest, pause };
    std::function<bool(const Camera&, At, uint16_t)> moment;
    std::optional<PalettePicture> picture;

    bool keyWaiting() override {
        look(At::keyTest, 0);
        return ScriptedBackend::keyWaiting();
    }
    void pauseMs(uint16_t ms) override {
        look(At::pause, ms);
        ScriptedBackend::pauseMs(ms);
    }

  private:
    void look(At at, uint16_t ms) {
        if (!picture && screenOpen() && moment(*this, at, ms)) {
            picture = screenPicture();
        }
    }
};

void answer(ScriptedBackend& backend, const char* sound, const char* level) {
    backend.setStartClock({10, 0, 0, 0}, {2022, 3, 7, 1});
    backend.queueLine(sound);
    backend.queueLine("500");
    backend.queueLine(level);
}

// A landing mission: a fresh record file, level 1, b, thrust 9 on time, Enter on the landing screen,
// q back in the menu, the name for the record table and the Enter after the closing message.
void scriptMission(Camera& camera) {
    answer(camera, "Y", "0");
    answer(camera, "Y", "1");
    camera.queueKeys("b");
    camera.queueKeyAt(thrustFromMs, '9');
    camera.queueKeyAt(landingEnterMs, 13);
    camera.queueKeys("q");
    camera.queueLine("Ann");
    camera.queueLine("");
    camera.closeInputAfterLines();
}

std::optional<PalettePicture> menuScene() {
    Camera camera;
    answer(camera, "N", "1");
    camera.queueKeyAfterTests(menuKeyTests * 2, 'q');
    camera.queueLine("");
    camera.closeInputAfterLines();
    camera.moment = [](const Camera& c, Camera::At at, uint16_t) {
        return at == Camera::At::keyTest && c.keyTests() >= menuKeyTests;
    };
    runScripted(camera, runProgram);
    return camera.picture;
}

std::optional<PalettePicture> flightScene() {
    Camera camera;
    scriptMission(camera);
    camera.moment = [](const Camera& c, Camera::At at, uint16_t ms) {
        return at == Camera::At::pause && ms == tickMs && c.virtualMs() >= midFlightMs;
    };
    runScripted(camera, runProgram);
    return camera.picture;
}

std::optional<PalettePicture> landingScene() {
    Camera camera;
    scriptMission(camera);
    camera.moment = [](const Camera& c, Camera::At at, uint16_t) {
        return at == Camera::At::keyTest && c.virtualMs() >= landingEnterMs;
    };
    runScripted(camera, runProgram);
    return camera.picture;
}

std::optional<PalettePicture> crashScene() {
    Camera camera;
    answer(camera, "N", "2");
    camera.queueKeys("b");
    camera.queueKeyAt(crashEnterMs, 13);
    camera.queueKeys("q");
    camera.queueLine("");
    camera.closeInputAfterLines();
    camera.moment = [](const Camera& c, Camera::At at, uint16_t) {
        return at == Camera::At::keyTest && c.virtualMs() >= crashEnterMs;
    };
    runScripted(camera, runProgram);
    return camera.picture;
}

// The terminal after a successful mission, from the last clear before the game's end: the report, the name
// prompt, the table's listing and the closing message, in the game's font on an 80-column text screen.
std::optional<PalettePicture> recordTableScene() {
    Camera camera;
    scriptMission(camera);
    camera.moment = [](const Camera&, Camera::At, uint16_t) { return false; };
    runScripted(camera, runProgram);
    // The game clears the terminal on its way out; the page is what stood there before.
    std::string transcript = camera.transcript();
    while (transcript.ends_with(clearMarker)) {
        transcript.resize(transcript.size() - clearMarker.size());
    }
    const std::size_t lastClear = transcript.rfind(clearMarker);
    if (lastClear == std::string::npos) {
        return std::nullopt;
    }
    // A fresh back end gives a black screen and the default text style to write on.
    ScriptedBackend page;
    installBackend(page);
    setColor(7);
    std::size_t start = lastClear + clearMarker.size();
    for (int row = 0; start < transcript.size(); ++row) {
        std::size_t end = transcript.find('\n', start);
        if (end == std::string::npos) {
            end = transcript.size();
        }
        drawText(0, static_cast<int16_t>(4 + 16 * row),
                 std::string_view(transcript).substr(start, end - start));
        start = end + 1;
    }
    return screenPicture();
}

// A temporary working folder for the runs' record file, removed afterwards.
class TemporaryFolder {
  public:
    TemporaryFolder() : before_(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "glimmerquake-scenes-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
            std::filesystem::current_path(path_);
        }
    }
    ~TemporaryFolder() {
        std::filesystem::current_path(before_);
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    bool made() const { return !path_.empty(); }

  private:
    std::filesystem::path before_;
    std::filesystem::path path_;
};

} // namespace

std::vector<Scene> playScenes() {
    TemporaryFolder folder;
    if (!folder.made()) {
        std::fprintf(stderr, "cannot make a temporary folder for the runs\n");
        return {};
    }
    const std::pair<const char*, std::function<std::optional<PalettePicture>()>> plays[] = {
        {"title-menu", menuScene},          {"flight", flightScene},
        {"landing", landingScene},          {"crash", crashScene},
        {"record-table", recordTableScene},
    };
    std::vector<Scene> scenes;
    for (const auto& [name, play] : plays) {
        std::optional<PalettePicture> picture = play();
        if (!picture) {
            std::fprintf(stderr, "the %s run never reached its moment\n", name);
            return {};
        }
        scenes.push_back({name, std::move(*picture)});
    }
    return scenes;
}

namespace {

// Plays the machine's script into a replay at path, recorded as version 1.1 on the virtual clock.
bool recordScript(ScriptedBackend& machine, const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    const TemporaryFolder folder;
    ReplayRecorder recorder(
        machine, file, "1.1", [] { return missionSucceeded; }, [&machine] { return machine.virtualMs(); });
    runScripted(machine, [&recorder] {
        startRecording(recorder);
        runProgram();
    });
    const bool written = recorder.writing();
    return std::fclose(file) == 0 && written;
}

} // namespace

bool recordTuneReplay(const std::filesystem::path& path) {
    // The menu is back some 30 s in: a tick of 500 ms, the tune's 9 s, the take-off's 19.5 s. It then
    // stays some 15 s, long enough for a window test on a busy machine to see it and press PrintScreen.
    constexpr uint64_t quitMs = 46000;
    ScriptedBackend machine;
    machine.setStartClock({10, 0, 0, 0}, {2022, 3, 7, 1});
    machine.queueLine("Y");
    machine.queueLine("500");
    machine.queueLine("1");
    machine.queueKeyAt(1500, 'b');
    machine.queueKeyAt(1500, 'A');
    machine.queueKeyAt(1500, 13);
    machine.queueKeyAt(quitMs, 'q');
    machine.queueLine("Ann");
    machine.queueLine("");
    return recordScript(machine, path);
}

bool recordLandingReplay(const std::filesystem::path& path) {
    // At speed 100 the flight's ticks end their pauses at 15 + 100 k ms: thrust 9 from tick 42 lands it.
    constexpr uint64_t menuShownMs = 1500;
    ScriptedBackend machine;
    machine.setStartClock({10, 0, 0, 0}, {2022, 3, 7, 1});
    machine.queueLine("Y");
    machine.queueLine("100");
    machine.queueLine("1");
    machine.queueKeyAt(menuShownMs, 'b');
    machine.queueKeyAt(menuShownMs + 15 + 100 * 42, '9');
    machine.queueKeyAt(menuShownMs + 9000, 13);
    machine.queueKeyAt(menuShownMs + 12000, 'q');
    machine.queueLine("Ann");
    machine.queueLine("");
    return recordScript(machine, path);
}
