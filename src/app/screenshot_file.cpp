// The screenshot key's file (see screenshot_file.h).
#include "app/screenshot_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/posix/output_file.h"
#include "machine/pictures/palette_png.h"
#include "replays/program_name.h"

namespace {

constexpr int highestNumber = 99999;

std::string screenshotName(int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "-%03d.png", number);
    return std::string(programName) + digits;
}

bool nameTaken(const std::string& name) {
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0 || errno != ENOENT;
}

// The picture into the file through a stream of its own, so that the file's descriptor stays open for
// the flush that makes it whole.
bool writePicture(const OutputFile& file, const PalettePicture& picture) {
    const int handle = ::dup(file.descriptor());
    std::FILE* stream = handle < 0 ? nullptr : ::fdopen(handle, "wb");
    if (stream == nullptr) {
        if (handle >= 0) {
            ::close(handle);
        }
        return false;
    }
    const bool written = writePalettePng(stream, picture);
    return std::fclose(stream) == 0 && written;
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
    int number = 1;
    while (number <= highestNumber && nameTaken(prefix + screenshotName(number))) {
        ++number;
    }
    if (number > highestNumber) {
        return std::nullopt;
    }
    int error = 0;
    std::optional<OutputFile> file = OutputFile::create(prefix + screenshotName(number), error);
    // A half-written picture would only mislead: the unfinished file goes with `file`.
    if (!file || !writePicture(*file, picture)) {
        return std::nullopt;
    }
    // Another game may have saved under the same number meanwhile: the picture takes the next free one,
    // never replacing a file.
    for (; number <= highestNumber; ++number) {
        const std::string name = prefix + screenshotName(number);
        error = file->finishAsNew(name);
        if (error == 0) {
            return name;
        }
        if (error != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
