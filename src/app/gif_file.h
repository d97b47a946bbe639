// --gif's file: made before the run, so that a folder that takes no file says so before anything is
// played; drawn into frame by frame as the run goes; put in its place only when whole.
#pragma once

#include <memory>
#include <string>

#include "app/replay_gif.h"
#include "host/posix/output_file.h"

class GifFile {
  public:
    // The GIF begun beside path; nothing after a line on standard error.
    static std::unique_ptr<GifFile> open(const std::string& path);
    ReplayGif& drawing() { return gif_; }
    // Ends the GIF and renames it onto path: true, or false after a line on standard error (and the
    // unfinished file removed).
    bool finish();

  private:
    explicit GifFile(OutputFile file) : file_(std::move(file)) {}
    OutputFile file_;
    ReplayGif gif_;
};
