// The game's console texts of the set-up dialogue, the play-time report and the closing message,
// written down as the player sees them, with the answers the terminal echoes; the pieces of golden
// transcripts.
#pragma once

#include <string>
#include <string_view>

#include "backends/scripted/scripted_backend.h"

namespace dialogue {

inline std::string clear() { return std::string(clearMarker); }

// One pass of the dialogue, from its cleared screen to the echoed level answer.
inline std::string pass(std::string_view sound, std::string_view speed, std::string_view level,
                        std::string_view date = "07/03/2022", std::string_view time = "12:00:00") {
    std::string text = clear();
    text += "\n";
    text += " DATE: " + std::string(date) + "\n";
    text += " TIME: " + std::string(time) + "\n";
    text += "\n";
    text += " Glimmerquake (version 1.1)\n";
    text += " ==========================\n";
    text += " Do you require sound? [Y/N]: " + std::string(sound) + "\n";
    text += "\n";
    text += " For slow computers use a low value: \n";
    text += "   e.g: 486 DX100 = 500\n";
    text += " For fast computers use a high value: \n";
    text += "   e.g: P166      = 1500\n";
    text += " Please type in the required speed: " + std::string(speed) + "\n";
    text += "\n";
    text += " 0 = create new record file.\n";
    text += " 1 = easy, 2 = medium, 3 = hard, 4 = very hard\n";
    text += " Please type in the required difficulty level: " + std::string(level) + "\n";
    return text;
}

inline std::string playTime(char level, std::string_view minutes, std::string_view seconds) {
    return " You have played the game at level " + std::string(1, level) + " for " + std::string(minutes) +
           " minute(s) " + std::string(seconds) + " second(s)\n";
}

inline std::string successLine() { return " You successfully completed the mission!\n"; }

// The closing message before the player's Enter; `enterEcho` is what the terminal echoes of that line.
inline std::string closing(std::string_view enterEcho = "\n") {
    return "\n Glimmerquake (Tzk)\n Thankyou for using this product!!\n Press enter to continue....\n" +
           std::string(enterEcho);
}

// The text screen after graphics: two clears (before graphics and after it), then the report.
inline std::string afterMenu(char level, std::string_view minutes = "00", std::string_view seconds = "00") {
    return clear() + clear() + playTime(level, minutes, seconds);
}

} // namespace dialogue
