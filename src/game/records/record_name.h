// The name step of the record steps: the player's name for the new table entry, then the table with
// that entry appended to the record file, which closes.
#pragma once

#include <cstdint>
#include <string>

#include "game/records/record_table.h"

// Asks the player's name, when the table has room, and appends the table with the new entry; closes the
// file either way. While the player types, an end from outside goes to `endWhileTyping` (see
// onEndRequested), which keeps what was typed so far.
void enterRecordName(RecordStepState& steps, int16_t entrySpeed, char entryLevel,
                     void (*endWhileTyping)(int code));

// How far the player had come with the name when the run was told to end.
enum class NamePrompt : uint8_t { notShown, typing };
// The name step's end without asking, for a run that must end now: the entry's name is what the player
// had typed of it so far, blank when the prompt had not come yet. Closes the file.
void enterRecordNameUnasked(RecordStepState& steps, int16_t entrySpeed, char entryLevel, NamePrompt prompt);

// The name step of a replay: the name prompt and the name as it was typed, and nothing written.
void enterReplayedName();
// Who hears the name a replay's name step read (a server that ranks replays lists the entry under it):
// the name as the record table would keep it, code page 437 bytes. Nothing hears it when none is set.
void onReplayedName(void (*heard)(const std::string& name));
