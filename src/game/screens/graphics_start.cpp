// The switch from the text console to the graphics screen.
#include "game/screens/graphics_start.h"

#include <string_view>

#include "machine/services.h"

std::string graphicsUnitCode;

namespace {

// The graphics unit the game is built for.
constexpr std::string_view ownUnitCode = "VGA";

} // namespace

void storeGraphicsUnitCode() { graphicsUnitCode = ownUnitCode; }

void startGraphics(const std::string& code) {
    if (code != ownUnitCode) {
        return;
    }
    if (graphicsStart() != 0) {
        endProgram(1);
    }
}
