// The title menu's texts as the player sees them on the 640 x 480 screen: positions, sizes, colours.
#pragma once

#include <vector>

#include "support/screen_check.h"

namespace screencheck {

inline std::vector<Text> titleMenuTexts() {
    return {
        {233, 139, 2, "GLIMMERQUAKE", 14},
        {203, 189, 2, "Press b to begin", 15},
        {43, 239, 2, "Press c to see the credits & details", 15},
        {78, 289, 2, "Press i to read the instructions", 15},
        {118, 339, 2, "Press q to quit back to DOS", 15},
        {43, 439, 1, "Tzk", 12},
        {513, 439, 1, "version 1.1", 12},
    };
}

// Several layers of texts, drawn one after the other.
inline std::vector<Text> layers(std::initializer_list<std::vector<Text>> parts) {
    std::vector<Text> all;
    for (const std::vector<Text>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace screencheck
