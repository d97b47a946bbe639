// The switch from the text console to the graphics screen.
#include <string_view>

#include "platform/services.h"
#include "screens/title_menu.h"

std::string graphicsUnitCode;

namespace {

// The graphics unit the game is built for; resetFlight stores the same three characters.
constexpr std::string_view ownUnitCode = "VGA";

} // namespace

void startGraphics(const std::string& code) {
    if (code != ownUnitCode) {
        return;
    }
    if (graphicsStart() != 0) {
        endProgram(1);
    }
}
