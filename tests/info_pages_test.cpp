// The credits and instructions pages: their texts and places while shown, the erase in black, the keys
// before Enter that select nothing, and the credit lines' own rules.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/flow/program.h"
#include "game/screens/info_pages.h"
#include "machine/screen/framebuffer.h"
#include "support/dialogue_golden.h"
#include "support/golden.h"
#include "support/screen_check.h"
#include "support/title_menu_texts.h"

namespace {

using namespace screencheck;

std::vector<Text> instructionsTexts() {
    return {
        {230, 50, 2, "INSTRUCTIONS", 14},
        {20, 100, 2, "# Press the q key to quit the game at", 2},
        {20, 130, 2, "  anytime.", 2},
        {20, 160, 2, "# Press a number key [1 to 9] to use", 2},
        {20, 190, 2, "  the thrusters.", 2},
        {20, 220, 2, "# Each thruster key represents the", 2},
        {20, 250, 2, "  thrust power used.", 2},
        {20, 280, 2, "# The fuel amount used depends on the", 2},
        {20, 310, 2, "  thrust power used.", 2},
        {20, 340, 2, "# The 0 key will stop the thrusters.", 2},
        {20, 370, 2, "  This will save fuel consumption.", 2},
        {20, 400, 2, "# You must have over 149 Litres of", 2},
        {20, 430, 2, "  fuel to take off again.", 2},
    };
}

// The credit lines are checked on their own below; here they are taken as the game holds them.
std::vector<Text> creditsTexts() {
    std::vector<Text> texts{{190, 50, 2, "CREDITS & DETAILS", 14}};
    for (const PageText& line : creditsPage.body) {
        texts.push_back({line.x, line.y, 2, line.text, 2});
    }
    return texts;
}

struct PageCase {
    const char* name;
    char key;
    std::vector<Text> (*texts)();
};

std::ostream& operator<<(std::ostream& out, const PageCase& c) { return out << c.name; }

class InfoPage : public ::testing::TestWithParam<PageCase> {};

// The page is drawn over the erased menu and the stars; q, b and the other letters typed on it only
// go into the line that Enter ends, so the menu comes back once and the next q quits.
TEST_P(InfoPage, StaysUntilEnterAndIsErasedInBlack) {
    const PageCase& c = GetParam();
    SnapshotBackend backend({1, 2});
    for (const char* line : {"Y", "500", "1", ""}) {
        backend.queueLine(line);
    }
    backend.queueKeys(std::string(1, c.key) + "qbic\rq");
    ASSERT_EQ(runScripted(backend, runProgram), 0);
    EXPECT_EQ(backend.keyTests(), 3u) << "menu, page, menu again";
    using namespace dialogue;
    EXPECT_TRUE(
        golden::sameText(pass("Y", "500", "1") + afterMenu('1') + closing() + clear(), backend.transcript()))
        << "the keys typed on the page are no console answers";

    const std::vector<Text> menu = titleMenuTexts();
    const std::vector<Text> page = c.texts();
    Offenders wrong = compareScreen(backend.snapshots.at(1), layers({erased(menu), page}));
    EXPECT_EQ(wrong.count(), 0) << "while shown: " << wrong.report();
    wrong = compareScreen(backend.snapshots.at(2), layers({erased(menu), erased(page), menu}));
    EXPECT_EQ(wrong.count(), 0) << "the menu again: " << wrong.report();
    wrong = compareScreen(framebuffer().pixels, layers({erased(menu), erased(page)}));
    EXPECT_EQ(wrong.count(), 0) << "after the erase: " << wrong.report();
}

// Enter on the page ends it at once; opened again, it looks exactly as before.
TEST_P(InfoPage, EnterEndsItAtOnceAndItOpensAgainTheSame) {
    const PageCase& c = GetParam();
    SnapshotBackend backend({1, 3});
    for (const char* line : {"Y", "500", "1", ""}) {
        backend.queueLine(line);
    }
    backend.queueKeys(std::string(1, c.key) + "\r" + std::string(1, c.key) + "\rq");
    ASSERT_EQ(runScripted(backend, runProgram), 0);
    EXPECT_EQ(backend.keyTests(), 5u);
    EXPECT_TRUE(backend.snapshots.at(1) == backend.snapshots.at(3));
    const Offenders wrong =
        compareScreen(backend.snapshots.at(3), layers({erased(titleMenuTexts()), c.texts()}));
    EXPECT_EQ(wrong.count(), 0) << wrong.report();
}

INSTANTIATE_TEST_SUITE_P(Pages, InfoPage,
                         ::testing::Values(PageCase{"credits", 'c', creditsTexts},
                                           PageCase{"instructions", 'i', instructionsTexts}),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                             return std::string(info.param.name);
                         });

// The credits' labels with their colons in column 21, every name from column 23, and no line longer
// than 38 characters, so that from x = 25 it ends on the screen.
TEST(CreditsPage, LinesFollowTheirLayout) {
    EXPECT_EQ(creditsPage.heading.text, "CREDITS & DETAILS");
    EXPECT_EQ(creditsPage.heading.x, 190);
    EXPECT_EQ(creditsPage.heading.y, 50);
    const std::vector<std::string_view> labels = {
        "    Original Concept: ", "  Concept created by: ", "         Programming: ",
        "     Quality Control: ", "        Fair Attempt: ", "                      & ",
        "          No Attempt: ", "Programming Language: ",
    };
    ASSERT_EQ(creditsPage.body.size(), labels.size());
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const PageText& line = creditsPage.body[i];
        EXPECT_EQ(line.x, 25) << "line " << i;
        EXPECT_EQ(line.y, 100 + 30 * static_cast<int>(i)) << "line " << i;
        EXPECT_LE(line.text.size(), 38u) << "[" << line.text << "]";
        EXPECT_LE(25 + 16 * static_cast<int>(line.text.size()), 640) << "[" << line.text << "]";
        ASSERT_TRUE(line.text.starts_with(labels[i])) << "[" << line.text << "]";
        const std::string_view name = line.text.substr(labels[i].size());
        EXPECT_FALSE(name.empty()) << "line " << i;
        EXPECT_NE(name.front(), ' ') << "line " << i;
        EXPECT_NE(name.back(), ' ') << "line " << i;
        names.push_back(name);
    }
    EXPECT_EQ(creditsPage.body[5].text.find('&'), 22u) << "the & stands in column 23";
    EXPECT_EQ(names[0], "Glimmerquake");
    EXPECT_EQ(names[3], names[2]) << "quality control repeats the programmer";
    EXPECT_EQ(names[7], "C++");
}

} // namespace
