// The answer to the dialogue's speed question.
#pragma once

#include <cstdint>
#include <string_view>

// The speed answer read as a whole number: decimal up to 2^31 - 1 or '$' and up to eight hex digits,
// optional sign, leading blanks; anything else gives 0.
int32_t parseSpeedAnswer(std::string_view answer);
