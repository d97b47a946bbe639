// The pictures the game makes of itself: its icons, drawn from the craft, and the README's screenshots,
// played on the scripted back end.
//   glimmerquake_pictures icons DIR              DIR/hicolor/NxN/apps/glimmerquake.png
//   glimmerquake_pictures page-icons DIR         DIR/icon-N.png, the browser page's favicon and the
//                                                icons its manifest names
//   glimmerquake_pictures check-page-icons DIR   fails when DIR's page icons are not what the game draws
//   glimmerquake_pictures screenshots DIR        DIR/<scene>.png, and DIR/landing.replay recorded from a
//                                                landing with DIR/landing.gif drawn from it
//   glimmerquake_pictures check-screenshots DIR  fails when DIR's pictures are not what the game draws,
//                                                or DIR/landing.gif not what DIR/landing.replay plays
//   glimmerquake_pictures compare A B            fails unless both are the same indexed picture
//   glimmerquake_pictures tune-replay FILE       a landing to the landing tune recorded into FILE, q
//                                                pressed well after the menu is back
//   glimmerquake_pictures play-replay FILE DIR   FILE played headless: DIR/transcript, DIR/tones (one
//                                                "hz start end" line per tone, in ms), DIR/final.png (the
//                                                screen left) and DIR/last-shown.png (the one shown before)
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "app/craft_picture.h"
#include "app/replay_runs.h"
#include "machine/pictures/palette_png.h"
#include "scenes.h"

namespace {

constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

int writeIcons(const std::filesystem::path& folder) {
    for (const int size : iconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path appFolder = folder / "hicolor" / name / "apps";
        std::filesystem::create_directories(appFolder);
        if (!savePalettePng(appFolder / "glimmerquake.png", craftPicture(size), PngBlack::transparent)) {
            std::fprintf(stderr, "cannot write the %s icon in %s\n", name.c_str(), appFolder.c_str());
            return 1;
        }
    }
    return 0;
}

// The page's icons: 32 for the favicon, 192 and 512 for a phone's home screen and its splash.
constexpr int pageIconSizes[] = {32, 192, 512};

std::filesystem::path pageIconPath(const std::filesystem::path& folder, int size) {
    return folder / ("icon-" + std::to_string(size) + ".png");
}

int writePageIcons(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const int size : pageIconSizes) {
        const std::filesystem::path path = pageIconPath(folder, size);
        if (!savePalettePng(path, craftPicture(size), PngBlack::transparent)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

// The committed icons are read back as indexed pictures, black for the transparent room around the craft.
int checkPageIcons(const std::filesystem::path& folder) {
    int failures = 0;
    for (const int size : pageIconSizes) {
        const std::filesystem::path path = pageIconPath(folder, size);
        const std::optional<PalettePicture> committed = loadPalettePng(path);
        if (!committed || *committed != craftPicture(size)) {
            std::fprintf(stderr, "%s: missing, or not the craft the game draws\n", path.c_str());
            ++failures;
        }
    }
    if (failures != 0) {
        std::fprintf(stderr, "run `make page-icons` to draw them again, and look at the change\n");
        return 1;
    }
    return 0;
}

std::optional<std::string> fileBytes(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        bytes.append(buffer, got);
    }
    std::fclose(file);
    return bytes;
}

// The landing replay played into a GIF at path; false when the replay does not play as it says.
bool drawLandingGif(const std::filesystem::path& replayPath, const std::filesystem::path& gifPath) {
    std::variant<Replay, int> replay = loadReplayFile(replayPath.string());
    return replay.index() == 0 && playReplayHeadless(std::get<Replay>(replay), false, gifPath.string()) == 0;
}

int writeScreenshots(const std::filesystem::path& folder) {
    const std::vector<Scene> scenes = playScenes();
    if (scenes.empty()) {
        return 1;
    }
    std::filesystem::create_directories(folder);
    for (const Scene& scene : scenes) {
        const std::filesystem::path path = folder / (scene.name + ".png");
        if (!savePalettePng(path, scene.picture)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    const std::filesystem::path replayPath = folder / "landing.replay";
    const std::filesystem::path gifPath = folder / "landing.gif";
    if (!recordLandingReplay(replayPath) || !drawLandingGif(replayPath, gifPath)) {
        std::fprintf(stderr, "cannot record %s or draw %s\n", replayPath.c_str(), gifPath.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", replayPath.c_str(), gifPath.c_str());
    return 0;
}

// Where the two pictures first differ, and how many pixels do.
std::string difference(const PalettePicture& expected, const PalettePicture& actual) {
    if (expected.width != actual.width || expected.height != actual.height) {
        return "it is " + std::to_string(expected.width) + " x " + std::to_string(expected.height) +
               ", the game draws " + std::to_string(actual.width) + " x " + std::to_string(actual.height);
    }
    int count = 0;
    std::string first;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (expected.at(x, y) != actual.at(x, y)) {
                if (count++ == 0) {
                    first = " (first at " + std::to_string(x) + "," + std::to_string(y) + ": colour " +
                            std::to_string(expected.at(x, y)) + " in the file, " +
                            std::to_string(actual.at(x, y)) + " drawn)";
                }
            }
        }
    }
    return std::to_string(count) + " pixels differ" + first;
}

int checkScreenshots(const std::filesystem::path& folder) {
    const std::vector<Scene> scenes = playScenes();
    if (scenes.empty()) {
        return 1;
    }
    int failures = 0;
    for (const Scene& scene : scenes) {
        const std::filesystem::path path = folder / (scene.name + ".png");
        const std::optional<PalettePicture> committed = loadPalettePng(path);
        if (!committed) {
            std::fprintf(stderr, "%s: missing, or not an indexed PNG in the game's palette\n", path.c_str());
            ++failures;
        } else if (*committed != scene.picture) {
            std::fprintf(stderr, "%s: not what the game draws: %s\n", path.c_str(),
                         difference(*committed, scene.picture).c_str());
            ++failures;
        }
    }
    const std::filesystem::path drawn = std::filesystem::temp_directory_path() /
                                        ("glimmerquake-landing-" + std::to_string(getpid()) + ".gif");
    const bool gifDrawn = drawLandingGif(folder / "landing.replay", drawn);
    const std::optional<std::string> drawnBytes = fileBytes(drawn);
    const std::optional<std::string> committedBytes = fileBytes(folder / "landing.gif");
    std::filesystem::remove(drawn);
    if (!gifDrawn || !drawnBytes || !committedBytes || *drawnBytes != *committedBytes) {
        std::fprintf(stderr, "%s: not what %s plays\n", (folder / "landing.gif").c_str(),
                     (folder / "landing.replay").c_str());
        ++failures;
    }
    if (failures != 0) {
        std::fprintf(stderr, "run `make screenshots` to draw them again, and look at the change\n");
        return 1;
    }
    std::printf("%zu screenshots match what the game draws, and the landing's GIF what its replay plays\n",
                scenes.size());
    return 0;
}

int comparePictures(const std::filesystem::path& first, const std::filesystem::path& second) {
    const std::optional<PalettePicture> a = loadPalettePng(first);
    const std::optional<PalettePicture> b = loadPalettePng(second);
    if (!a || !b) {
        std::fprintf(stderr, "%s is not an indexed PNG in the game's palette\n",
                     (!a ? first : second).c_str());
        return 1;
    }
    if (*a != *b) {
        std::fprintf(stderr, "%s and %s differ: %s\n", first.c_str(), second.c_str(),
                     difference(*a, *b).c_str());
        return 1;
    }
    return 0;
}

int playReplay(const std::filesystem::path& replayPath, const std::filesystem::path& folder) {
    std::variant<Replay, int> replay = loadReplayFile(replayPath.string());
    if (replay.index() != 0) {
        return std::get<int>(replay);
    }
    const HeadlessReplay played = replayHeadless(std::get<Replay>(replay));
    if (!played.asRecorded) {
        std::fprintf(stderr, "%s does not play as it says: %s\n", replayPath.c_str(),
                     played.difference.c_str());
        return 1;
    }
    std::filesystem::create_directories(folder);
    const auto write = [&folder](const char* name, const std::string& text) {
        std::FILE* file = std::fopen((folder / name).c_str(), "wb");
        const bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
        return file != nullptr && std::fclose(file) == 0 && written;
    };
    if (!write("transcript", played.transcript) || !write("tones", played.toneLog) ||
        !savePalettePng(folder / "final.png", played.finalScreen) ||
        !savePalettePng(folder / "last-shown.png", played.lastShownScreen)) {
        std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "compare") {
        return comparePictures(argv[2], argv[3]);
    }
    if (argc == 4 && std::string_view(argv[1]) == "play-replay") {
        return playReplay(argv[2], argv[3]);
    }
    if (argc == 3 && std::string_view(argv[1]) == "tune-replay") {
        return recordTuneReplay(argv[2]) ? 0 : 1;
    }
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: %s icons|page-icons|check-page-icons|screenshots|check-screenshots DIR, compare A B, tune-replay FILE or "
                     "play-replay FILE DIR\n",
                     argv[0]);
        return 64;
    }
    const std::string_view mode = argv[1];
    const std::filesystem::path folder = std::filesystem::absolute(argv[2]);
    if (mode == "icons") {
        return writeIcons(folder);
    }
    if (mode == "page-icons") {
        return writePageIcons(folder);
    }
    if (mode == "check-page-icons") {
        return checkPageIcons(folder);
    }
    if (mode == "screenshots") {
        return writeScreenshots(folder);
    }
    if (mode == "check-screenshots") {
        return checkScreenshots(folder);
    }
    std::fprintf(stderr, "unknown mode '%s'\n", argv[1]);
    return 64;
}
