// The signals that a failing write would otherwise die of: a file-size limit (SIGXFSZ) and a closed
// terminal or pipe (SIGPIPE). Ignored, they show as failed writes, which the game reports with its own
// error codes, and no record is cut off halfway by them.
#pragma once

void ignoreWriteSignals();
