// The verifier's child, a program of its own (glimmerquake-hall-verifier) that the hall runs for each check,
// and the one line of JSON in which it answers.
#pragma once

#include <optional>
#include <string>

#include "programs/hall/verify.h"

// A judgement as the child's line, and back (nothing for a line that is none of the child's).
std::string judgementLine(const Judgement& judgement);
std::optional<Judgement> judgementFromLine(const std::string& line);

// The child's side: the replay from standard input, its judgement as one line on standard output. The exit
// code.
int runVerifierChild();
