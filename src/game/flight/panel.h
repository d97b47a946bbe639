// The flight screen's instrument panel: DISTANCE, FUEL, MASS, SPEED and THRUST with their values.
#pragma once

#include <cstdint>
#include <string>

std::string numberText(int32_t value);
// The five label texts in the current colour, size 1, horizontal (drawn green, erased black).
void writePanelLabels();
void drawPanelLabels();
void drawPanelValues();
void erasePanelValues();
