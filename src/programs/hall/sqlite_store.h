// The entries in one SQLite file: WAL and a full sync at every commit, so that an entry answered 201
// survives a crash of the process or the machine.
#pragma once

#include <memory>
#include <string>

#include "programs/hall/entry_store.h"

std::unique_ptr<EntryStore> openSqliteStore(const std::string& path);

// Copies the database at path, while halls may be writing it, whole into target (through a temporary file
// beside it, renamed when complete); the error's sentence, or empty.
std::string backupSqlite(const std::string& path, const std::string& target);
