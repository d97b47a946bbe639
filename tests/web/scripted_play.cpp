// What the desktop game does for a page test's input: the whole program on the scripted back end in a
// folder of its own, so its record file is the desktop's file. Prints the console transcript and the
// tones as JSON for the page's tests to hold the page against.
//   scripted_play <folder> <keys> <line>...
// With --picture <png> <later keys> before the folder, the screen is saved as the PNG once every key of
// <keys> has been read and the game waits for the next one (it reads a key, or has tested for one 200
// times); the later keys come after that. With --picture-at-pause <png> <later keys> <ms> <n> instead, it
// is saved as the game starts its n-th pause of ms milliseconds (what a flight's tick shows).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backends/scripted/scripted_backend.h"
#include "game/flow/program.h"

namespace {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Takes the picture once the game waits for a key that the player has not pressed yet.
class Camera : public ScriptedBackend {
  public:
    std::string picturePath;
    std::string laterKeys;
    std::size_t keysBefore = 0;
    uint16_t pictureAtPauseMs = 0;
    int pictureAtPause = 0;

    bool keyWaiting() override {
        if (keysRead_ >= keysBefore) {
            ++testsSinceLastKey_;
        }
        takePictureWhenDue(pictureAtPause == 0 && testsSinceLastKey_ >= waitingTests);
        return ScriptedBackend::keyWaiting();
    }
    void pauseMs(uint16_t ms) override {
        if (pictureAtPause > 0 && ms == pictureAtPauseMs) {
            takePictureWhenDue(++pausesOfLength_ == pictureAtPause);
        }
        ScriptedBackend::pauseMs(ms);
    }
    uint8_t readKey() override {
        takePictureWhenDue(pictureAtPause == 0 && keysRead_ >= keysBefore);
        ++keysRead_;
        return ScriptedBackend::readKey();
    }

  private:
    // Key tests after the last key before a page counts as waiting for the player (a flight tests too).
    static constexpr int waitingTests = 200;

    void takePictureWhenDue(bool waiting) {
        if (!picturePath.empty() && screenOpen() && waiting) {
            savePng(picturePath);
            picturePath.clear();
            queueKeys(laterKeys);
        }
    }

    std::size_t keysRead_ = 0;
    int testsSinceLastKey_ = 0;
    int pausesOfLength_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    Camera backend;
    int first = 1;
    if (argc > 3 && std::string_view(argv[1]) == "--picture") {
        backend.picturePath = argv[2];
        backend.laterKeys = argv[3];
        first = 4;
    } else if (argc > 5 && std::string_view(argv[1]) == "--picture-at-pause") {
        backend.picturePath = argv[2];
        backend.laterKeys = argv[3];
        backend.pictureAtPauseMs = static_cast<uint16_t>(std::atoi(argv[4]));
        backend.pictureAtPause = std::atoi(argv[5]);
        first = 6;
    }
    if (argc < first + 2 || chdir(argv[first]) != 0) {
        std::fprintf(stderr, "usage: scripted_play [--picture <png> <later keys> | --picture-at-pause <png> "
                             "<later keys> <ms> <n>] "
                             "<folder> <keys> <line>...\n");
        return 64;
    }
    backend.keysBefore = std::string_view(argv[first + 1]).size();
    backend.queueKeys(argv[first + 1]);
    for (int i = first + 2; i < argc; ++i) {
        backend.queueLine(argv[i]);
    }
    backend.closeInputAfterLines();
    const int code = runScripted(backend, runProgram);
    std::string tones;
    for (const ToneRecord& tone : backend.tones()) {
        tones += (tones.empty() ? "" : ",") + std::string("{\"hz\":") + std::to_string(tone.hz) +
                 ",\"startMs\":" + std::to_string(tone.startMs) + ",\"endMs\":" + std::to_string(tone.endMs) +
                 "}";
    }
    std::printf("{\"exitCode\":%d,\"transcript\":%s,\"tones\":[%s]}\n", code,
                jsonString(backend.transcript()).c_str(), tones.c_str());
    return 0;
}
