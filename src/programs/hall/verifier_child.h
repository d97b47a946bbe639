// The verifier's child, a program of its own (glimmerquake-hall-verifier) that the hall runs for each check,
// and the one line of JSON in which it answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "programs/hall/verify.h"

// A judgement as the child's line, and back (nothing for a line that is none of the child's).
std::string judgementLine(const Judgement& judgement);
std::optional<Judgement> judgementFromLine(const std::string& line);

// The judgement of a check that ran out of its time or memory: the replay was played, not to its end.
// The child says it of its memory, the pool of a child's time.
Judgement tooCostly(const char* reason);

// All of the bytes to fd, going on after partial writes and interrupted calls; false when it took no more.
// The child's answer and the pool's replay both cross a pipe this way.
bool writeAll(int fd, std::string_view bytes);

// The child's side: the replay from standard input, its judgement as one line on standard output. The exit
// code.
int runVerifierChild();
