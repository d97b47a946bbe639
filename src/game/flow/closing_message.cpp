// The closing message: the game's goodbye after the play time and the records.
#include "game/flow/closing_message.h"

#include "machine/services.h"

void printClosingMessage() {
    consoleWriteLine();
    consoleWriteLine(" Glimmerquake (Tzk)");
    consoleWriteLine(" Thankyou for using this product!!");
    consoleWriteLine(" Press enter to continue....");
    // Deliberate change: the end of input here is no failure. The run is over and nothing is lost.
    consoleAwaitLine();
}
