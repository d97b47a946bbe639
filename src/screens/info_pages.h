// The credits and instructions pages of the title menu.
#pragma once

void showCredits();
void showInstructions();
