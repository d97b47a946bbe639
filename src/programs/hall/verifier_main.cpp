// glimmerquake-hall-verifier: the hall's check of one replay, run by glimmerquake-hall for each submission
// under its limits. A small program of its own, so that it starts in a few milliseconds.
#include "programs/hall/verifier_child.h"

int main() { return runVerifierChild(); }
