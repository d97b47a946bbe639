// The speed answer read as a whole number: every form a player may type, and each limit from both sides.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/flow/speed_answer.h"

namespace {

// One typed answer and the number it must give. An expected 0 stands both for a typed zero and for
// text that is refused, since the parser's result has no separate sign of failure.
struct SpeedCase {
    std::string answer;
    int32_t speed;
};

// GoogleTest prints a failing parameter through this operator; the brackets make blanks visible,
// so "750 " shows as [750 ].
std::ostream& operator<<(std::ostream& out, const SpeedCase& c) {
    return out << "[" << c.answer << "] gives " << c.speed;
}

class SpeedAnswer : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedAnswer, ReadsTheWholeNumberOrZero) {
    EXPECT_EQ(parseSpeedAnswer(GetParam().answer), GetParam().speed)
        << "answer [" << GetParam().answer << "]";
}

// Blanks may lead but not follow: "   750" gives 750, "750 " gives 0. The limits are the same on
// both sides, so -2147483648 gives 0 although an int32_t could hold it. Leading zeros don't count
// towards the size.
INSTANTIATE_TEST_SUITE_P(Decimal, SpeedAnswer,
                         ::testing::Values(SpeedCase{"500", 500}, SpeedCase{"0", 0}, SpeedCase{"   750", 750},
                                           SpeedCase{" 750", 750}, SpeedCase{"750 ", 0}, SpeedCase{"+40", 40},
                                           SpeedCase{"-3", -3}, SpeedCase{"007", 7},
                                           SpeedCase{"2147483647", 2147483647}, SpeedCase{"2147483648", 0},
                                           SpeedCase{"-2147483647", -2147483647}, SpeedCase{"-2147483648", 0},
                                           SpeedCase{"99999999999", 0},
                                           SpeedCase{"00000000002147483647", 2147483647},
                                           SpeedCase{"40000", 40000}, SpeedCase{"1500", 1500}));

// The sign comes before the $. The digits fill 32 bits that are then read as signed, so $FFFFFFFF
// is -1 and a minus before it turns that into 1; $100000000 needs a 33rd bit and gives 0.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, SpeedAnswer,
                         ::testing::Values(SpeedCase{"$1F4", 500}, SpeedCase{"$1f4", 500},
                                           SpeedCase{"-$1F4", -500}, SpeedCase{"+$1F4", 500},
                                           SpeedCase{"  $1F4", 500}, SpeedCase{"$FFFFFFFF", -1},
                                           SpeedCase{"-$FFFFFFFF", 1}, SpeedCase{"$7FFFFFFF", 2147483647},
                                           SpeedCase{"$80000000", INT32_MIN}, SpeedCase{"$100000000", 0},
                                           SpeedCase{"$0", 0}, SpeedCase{"$1F4 ", 0}, SpeedCase{"$1G4", 0},
                                           SpeedCase{"1F4", 0}, SpeedCase{"$", 0}, SpeedCase{"$-1", 0},
                                           SpeedCase{"$ 1", 0}));

// A number must follow at most one sign directly and run to the end of the text: "12x" gives 0,
// not 12.
INSTANTIATE_TEST_SUITE_P(NotANumber, SpeedAnswer,
                         ::testing::Values(SpeedCase{"", 0}, SpeedCase{"   ", 0}, SpeedCase{"+", 0},
                                           SpeedCase{"-", 0}, SpeedCase{"abc", 0}, SpeedCase{"12x", 0},
                                           SpeedCase{"--3", 0}, SpeedCase{"+-3", 0}, SpeedCase{"- 3", 0},
                                           SpeedCase{"5 0", 0}, SpeedCase{"3.5", 0}));

} // namespace
