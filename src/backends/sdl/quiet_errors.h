// Keeps SDL and the libraries under it (X11, Mesa, ALSA) from printing while the window or the sound
// device opens: the game's graphics start prints nothing, and a machine without sound stays silent.
#pragma once

// While one of these lives, anything written to standard error goes nowhere.
class QuietErrors {
  public:
    QuietErrors();
    ~QuietErrors();
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

  private:
    int savedStderr_ = -1;
};

// Sends SDL's own log messages nowhere, for the whole run.
void silenceSdlLog();
