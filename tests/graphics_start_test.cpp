// The switch to graphics: only the game's own unit code starts it, and a start that fails ends the
// program with code 1 and prints nothing.
#include <gtest/gtest.h>

#include <string>

#include "backends/scripted/scripted_backend.h"
#include "game/screens/graphics_start.h"
#include "machine/services.h"

namespace {

// Codes that are not the unit code: graphics is not started and the program goes on to end with 7.
void startWithOtherCodes() {
    for (const char* code : {"vga", "VG", "VGAX", "", " VGA"}) {
        startGraphics(code);
    }
    endProgram(7);
}

void startWithTheUnitCode() {
    startGraphics("VGA");
    endProgram(7);
}

TEST(GraphicsStart, OtherCodesReturnAtOnce) {
    ScriptedBackend backend;
    backend.failGraphicsStart(-3); // would end the program with code 1 if the start were tried
    EXPECT_EQ(runScripted(backend, startWithOtherCodes), 7);
    EXPECT_FALSE(backend.screenOpen());
}

TEST(GraphicsStart, TheUnitCodeOpensTheScreen) {
    ScriptedBackend backend;
    EXPECT_EQ(runScripted(backend, startWithTheUnitCode), 7);
    EXPECT_TRUE(backend.screenOpen());
    EXPECT_EQ(backend.transcript(), "");
}

TEST(GraphicsStart, AFailedStartEndsWithCode1AndNoMessage) {
    ScriptedBackend backend;
    backend.failGraphicsStart(-3);
    EXPECT_EQ(runScripted(backend, startWithTheUnitCode), 1);
    EXPECT_FALSE(backend.screenOpen());
    EXPECT_EQ(backend.transcript(), "");
}

} // namespace
