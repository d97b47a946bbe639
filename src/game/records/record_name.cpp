// The name step of the record steps: the prompt, the player's name for the new table entry, and the
// table appended to the record file with it.
#include "game/records/record_name.h"

#include <cstddef>
#include <string>

#include "game/records/record_file.h"

namespace {

constexpr std::size_t nameLengthKept = 12;

void (*replayedNameHeard)(const std::string& name) = nullptr;

void askName() {
    consoleWriteLine();
    consoleWrite(" Please type in your name: ");
}

std::string readName() {
    std::string name = consoleReadPcText(nameLengthKept);
    consoleSkipLine();
    return name;
}

} // namespace

void enterRecordName(RecordStepState& steps, int16_t entrySpeed, char entryLevel,
                     void (*endWhileTyping)(int code)) {
    if (recordPlaceChosen(steps)) {
        askName();
        // No lock is held while the player types: other games in the folder can record their wins meanwhile.
        onEndRequested(endWhileTyping);
        steps.playerName = readName();
        appendRecordTable(steps, entrySpeed, entryLevel);
    }
    fileClose(steps.recordFile);
}

void enterRecordNameUnasked(RecordStepState& steps, int16_t entrySpeed, char entryLevel, NamePrompt prompt) {
    if (recordPlaceChosen(steps)) {
        steps.playerName =
            prompt == NamePrompt::typing ? consolePcTextTypedSoFar(nameLengthKept) : std::string();
        appendRecordTable(steps, entrySpeed, entryLevel);
    }
    fileClose(steps.recordFile);
}

void enterReplayedName() {
    askName();
    const std::string typed = readName();
    if (replayedNameHeard != nullptr) {
        replayedNameHeard(typed);
    }
    consoleWriteLine();
    consoleWrite(" The name typed was ");
    consoleWritePcText(typed);
    consoleWriteLine("; a replay records nothing.");
}

void onReplayedName(void (*heard)(const std::string& name)) { replayedNameHeard = heard; }
