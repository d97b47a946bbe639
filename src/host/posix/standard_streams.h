// Standard input, output and error, as the game was started with them.
#pragma once

// A program started with one of them closed would hand that number to the next file it opens (a record
// file, a sound device), and console text would go into it. Each closed one is taken here by a stand-in
// that fails as a closed stream does: reads from a closed input and writes to a closed output fail.
void holdClosedStandardStreams();
