// The program's entry and its text-mode flow: the set-up dialogue, the run and the closing message.
#pragma once

#include <cstdint>
#include <string_view>

// The whole program: clears the run flags, runs the dialogue and the run, ends with exit code 0.
void runProgram();
// The set-up dialogue and the run that follows it; asks again after an answer that is no level.
void runSetup();
// The closing lines, then waits for Enter.
void printClosingMessage();
// The speed answer read as a whole number: decimal up to 2^31 - 1 or '$' and up to eight hex digits,
// optional sign, leading blanks; anything else gives 0.
int32_t parseSpeedAnswer(std::string_view answer);
