// The title menu over its starfield, the hub between flights.
#pragma once

void runTitleMenu();
