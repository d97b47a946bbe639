// The record table as the player sees it on the text console after a successful mission.
#pragma once

void listRecordTable();
