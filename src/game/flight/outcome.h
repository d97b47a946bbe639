// What follows a flight that reached the ground: the crash and landing screens.
#pragma once

void showCrash();
void showLanding();
