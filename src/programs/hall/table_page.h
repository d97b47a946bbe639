// The table as plain HTML, rendered by the hall: readable with no script, each row linking to its replay
// watched in the game's page.
#pragma once

#include <string>
#include <string_view>

#include "programs/hall/entry_store.h"

std::string htmlEscaped(std::string_view text);
std::string tablePage(const EntryPage& page, int64_t offset, int64_t limit);
