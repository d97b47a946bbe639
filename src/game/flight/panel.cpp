// The instrument panel in the top-left corner: five labels and their values, drawn and erased.
#include <array>
#include <string>

#include "game/flight/flight_model.h"
#include "game/flight/panel.h"
#include "machine/services.h"

namespace {

using palette::green;
using palette::red;
constexpr int16_t labelX = 2;
constexpr int16_t valueX = 90; // each label is 11 characters, 88 pixels, from x 2

// The text a value shows and whether it shows in red.
struct ShownValue {
    std::string text;
    bool red;
};

ShownValue distanceShown(int32_t distance) {
    if (distance < 0) {
        return {"-1", true};
    }
    return {numberText(distance), false};
}

// An empty tank shows a red "0", whatever the rule below zero left for a moment.
ShownValue fuelShown(int32_t fuel) {
    if (fuel <= 0) {
        return {"0", true};
    }
    return {numberText(fuel), false};
}

ShownValue massShown(int32_t mass) { return {numberText(mass), false}; }

ShownValue notBelowZeroShown(int32_t value) {
    if (value <= 0) {
        return {"0", false};
    }
    return {numberText(value), false};
}

struct PanelRow {
    const char* label;
    int16_t y;
    int32_t CraftState::*value;
    ShownValue (*shown)(int32_t);
};

constexpr std::array<PanelRow, 5> panelRows = {{
    {" DISTANCE: ", 5, &CraftState::distance, distanceShown},
    {" FUEL    : ", 21, &CraftState::fuel, fuelShown},
    {" MASS    : ", 37, &CraftState::mass, massShown},
    {" SPEED   : ", 53, &CraftState::speed, notBelowZeroShown},
    {" THRUST  : ", 69, &CraftState::thrust, notBelowZeroShown},
}};

ShownValue rowShown(const PanelRow& row) { return row.shown(FlightState.*row.value); }

void drawValue(const PanelRow& row) {
    const ShownValue shown = rowShown(row);
    if (shown.red) {
        setColor(red);
        drawText(valueX, row.y, shown.text);
        setColor(green);
    } else {
        drawText(valueX, row.y, shown.text);
    }
}

} // namespace

std::string numberText(int32_t value) { return std::to_string(value); }

void writePanelLabels() {
    setTextStyle(TextDirection::horizontal, 1);
    for (const PanelRow& row : panelRows) {
        drawText(labelX, row.y, row.label);
    }
}

void drawPanelLabels() {
    setColor(green);
    writePanelLabels();
    drawPanelValues();
}

void drawPanelValues() {
    setColor(green);
    setTextStyle(TextDirection::horizontal, 1);
    for (const PanelRow& row : panelRows) {
        // So that the thrust rules go on from an empty tank, not from below it.
        if (row.value == &CraftState::fuel && FlightState.fuel <= 0) {
            FlightState.fuel = 0;
        }
        drawValue(row);
    }
}

void erasePanelValues() {
    setColor(0);
    setTextStyle(TextDirection::horizontal, 1);
    for (const PanelRow& row : panelRows) {
        drawText(valueX, row.y, rowShown(row).text);
    }
}
