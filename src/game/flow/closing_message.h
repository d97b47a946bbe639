// The last words of a run on the text screen.
#pragma once

// The closing lines, then waits for Enter.
void printClosingMessage();
