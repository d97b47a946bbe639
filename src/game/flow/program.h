// The program's entry: the set-up dialogue and the run that follows it.
#pragma once

// The whole program: clears the run flags, runs the dialogue and the run, ends with exit code 0.
void runProgram();
