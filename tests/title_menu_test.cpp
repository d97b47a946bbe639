// The title menu's screen and keys: the starfield, the menu texts in their colours while it waits, the
// erase that leaves the stars under its glyphs black, and the keys that do and do not select.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/flow/program.h"
#include "machine/screen/framebuffer.h"
#include "support/dialogue_golden.h"
#include "support/golden.h"
#include "support/screen_check.h"
#include "support/title_menu_texts.h"

namespace {

using namespace screencheck;

void queueDialogue(ScriptedBackend& backend) {
    for (const char* line : {"Y", "500", "1", ""}) {
        backend.queueLine(line);
    }
}

std::string quitAtOnceTranscript() {
    using namespace dialogue;
    return pass("Y", "500", "1") + afterMenu('1') + closing() + clear();
}

TEST(Starfield, FirstStarsLieWhereTheGeneratorPutsThem) {
    const std::vector<int> stars = starPixels();
    ASSERT_EQ(stars.size(), 499u);
    EXPECT_EQ(stars[0], indexOf(0, 140));
    EXPECT_EQ(stars[1], indexOf(197, 343));
    EXPECT_EQ(stars[2], indexOf(633, 428));
    for (int star : stars) {
        EXPECT_LT(star % screenWidth, 639) << "the last column never gets a star";
        EXPECT_LT(star / screenWidth, 479) << "the last row never gets a star";
    }
}

// While the menu waits for a key every pixel is a glyph pixel of a menu text in its colour, a white
// star, or black; and it is drawn again, the same, until the key comes.
TEST(TitleMenu, ShowsItsTextsInTheirColoursOverTheStars) {
    SnapshotBackend backend({0, 3});
    queueDialogue(backend);
    backend.queueKeyAfterTests(3, 'q');
    ASSERT_EQ(runScripted(backend, runProgram), 0);
    EXPECT_EQ(backend.keyTests(), 4u);
    ASSERT_EQ(backend.snapshots.size(), 2u);
    for (const auto& [test, screen] : backend.snapshots) {
        const Offenders wrong = compareScreen(screen, titleMenuTexts());
        EXPECT_EQ(wrong.count(), 0) << "at key test " << test << ": " << wrong.report();
    }
    const Screen& first = backend.snapshots.at(0);
    EXPECT_EQ(first[indexOf(0, 140)], 15);
    EXPECT_EQ(first[indexOf(633, 428)], 15);
}

// The erase draws the texts in black: the stars under their glyph pixels go black for good, the other
// stars stay. q then leaves the menu with the run's usual end.
TEST(TitleMenu, QuitInTheFirstPassLeavesTheStarsOutsideTheGlyphs) {
    SnapshotBackend backend;
    queueDialogue(backend);
    backend.queueKeys("q");
    ASSERT_EQ(runScripted(backend, runProgram), 0);
    EXPECT_EQ(backend.keyTests(), 1u);
    EXPECT_TRUE(golden::sameText(quitAtOnceTranscript(), backend.transcript()));

    const Offenders wrong = compareScreen(framebuffer().pixels, erased(titleMenuTexts()));
    EXPECT_EQ(wrong.count(), 0) << wrong.report();
    int starsUnderGlyphs = 0;
    std::set<int> glyphs;
    for (const Text& text : titleMenuTexts()) {
        const std::set<int> pixels = glyphPixels(text);
        glyphs.insert(pixels.begin(), pixels.end());
    }
    for (int star : starPixels()) {
        starsUnderGlyphs += glyphs.count(star) != 0 ? 1 : 0;
    }
    EXPECT_GT(starsUnderGlyphs, 0) << "some star must lie under a glyph for the erase to show";
}

// Upper-case letters, other keys and both codes of a two-code key each end one pass with no action;
// the stars are not drawn again in the later passes.
TEST(TitleMenu, OtherKeysEndAPassWithoutActing) {
    SnapshotBackend backend;
    queueDialogue(backend);
    const std::string keys = std::string("BCIQx\r") + '\0' + static_cast<char>(59) + "q";
    backend.queueKeys(keys);
    ASSERT_EQ(runScripted(backend, runProgram), 0);
    EXPECT_EQ(backend.keyTests(), keys.size())
        << "one pass for every key code, the 0 and the F1 code included";
    EXPECT_TRUE(golden::sameText(quitAtOnceTranscript(), backend.transcript()));
    const Offenders wrong = compareScreen(framebuffer().pixels, erased(titleMenuTexts()));
    EXPECT_EQ(wrong.count(), 0) << "no flight, no page and no second starfield: " << wrong.report();
}

// Every run shows the same sky, also a run after an earlier one in the same program.
TEST(TitleMenu, TheStarsAreTheSameInEveryRun) {
    for (int run = 0; run < 2; ++run) {
        SnapshotBackend backend({0});
        queueDialogue(backend);
        backend.queueKeys("q");
        ASSERT_EQ(runScripted(backend, runProgram), 0);
        const Offenders wrong = compareScreen(backend.snapshots.at(0), titleMenuTexts());
        EXPECT_EQ(wrong.count(), 0) << "run " << run << ": " << wrong.report();
    }
}

} // namespace
