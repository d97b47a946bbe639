// The entries in PostgreSQL, which several hall processes may share: each commit is PostgreSQL's, the
// submissions' counters for the rate limits live in the database too, and the table may be read from a
// streaming replica.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "programs/hall/entry_store.h"

std::unique_ptr<EntryStore> openPostgresStore(const std::string& url, const std::optional<std::string>& readUrl);
