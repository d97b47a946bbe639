// The columns of the entries table that SQLite and PostgreSQL keep alike: all but the key, the replay's
// bytes and the hidden flag, whose types each database names its own way. A literal, so that each store's
// first schema step stays one constant string.
#pragma once

#define GQ_ENTRY_COLUMNS                                                                                     \
    " identity TEXT NOT NULL UNIQUE,"                                                                        \
    " token_hash TEXT NOT NULL,"                                                                             \
    " name TEXT NOT NULL,"                                                                                   \
    " level INTEGER NOT NULL,"                                                                               \
    " speed INTEGER NOT NULL,"                                                                               \
    " fuel INTEGER NOT NULL,"                                                                                \
    " flights INTEGER NOT NULL,"                                                                             \
    " version TEXT NOT NULL,"                                                                                \
    " accepted TEXT NOT NULL,"
