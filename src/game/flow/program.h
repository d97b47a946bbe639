// The program's entry: the set-up dialogue and the run that follows it.
#pragma once

// The whole program: clears the run flags, runs the dialogue and the run, ends with exit code 0.
void runProgram();
// Every value the game carries from one step to the next, back to what it is when the program starts:
// the set-up answers, the run flags, the craft, the screens' once-only flags, the record table. For
// whatever plays several runs in one process (the tests, a checker of many replays).
void resetProgramState();
