// --gif's file (see gif_file.h).
#include "app/gif_file.h"

#include <cstring>

#include "app/standard_error.h"
#include "replays/program_name.h"

namespace {

// The failures of open and finish end here, as one line in the program's own form that names the
// file.
void cannotWrite(const std::string& path, const std::string& reason) {
    writeErrorLine(programLine("cannot write the GIF '" + path + "': " + reason));
}

} // namespace

std::unique_ptr<GifFile> GifFile::open(const std::string& path) {
    int error = 0;
    std::optional<OutputFile> file = OutputFile::create(path, error);
    if (!file) {
        cannotWrite(path, std::strerror(error));
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach, so plain new is used and
    // owned at once.
    std::unique_ptr<GifFile> gif(new GifFile(std::move(*file)));
    std::string reason;
    if (!gif->gif_.start(gif->file_, reason)) {
        cannotWrite(path, reason);
        return nullptr;
    }
    return gif;
}

bool GifFile::finish() {
    std::string reason;
    // The file is finished only after the GIF's end is in it; when that end fails, the file is
    // discarded, so no half-written GIF takes the name path.
    if (!gif_.end(reason)) {
        file_.discard();
        cannotWrite(file_.path(), reason);
        return false;
    }
    if (const int error = file_.finish(); error != 0) {
        cannotWrite(file_.path(), std::strerror(error));
        return false;
    }
    return true;
}
