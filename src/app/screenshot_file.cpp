// The screenshot key's file (see screenshot_file.h).
#include "app/screenshot_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "machine/pictures/palette_png.h"

namespace {

constexpr int highestNumber = 99999;

std::string screenshotName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "glimmerquake-%03d.png", number);
    return name;
}

// Creates the file only when there is none of that name, so that two games never write into one.
int createNew(const std::string& name) {
    for (;;) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EINTR) {
            return fd;
        }
    }
}

} // namespace

std::optional<std::string> saveScreenshot(const std::string& folder) {
    const PalettePicture picture = screenPicture();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            return std::nullopt;
        }
    }
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    for (int number = 1; number <= highestNumber; ++number) {
        const std::string name = prefix + screenshotName(number);
        const int fd = createNew(name);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return std::nullopt;
        }
        std::FILE* file = ::fdopen(fd, "wb");
        if (file == nullptr) {
            ::close(fd);
            ::unlink(name.c_str());
            return std::nullopt;
        }
        const bool written = writePalettePng(file, picture);
        if (std::fclose(file) != 0 || !written) {
            // A half-written picture would only mislead; the name stays free for the next try.
            ::unlink(name.c_str());
            return std::nullopt;
        }
        return name;
    }
    return std::nullopt;
}
