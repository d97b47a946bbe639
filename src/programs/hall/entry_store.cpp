// The store that a --database URL names (see entry_store.h).
#include "programs/hall/entry_store.h"

#include "programs/hall/postgres_store.h"
#include "programs/hall/sqlite_store.h"

std::unique_ptr<EntryStore> openEntryStore(const std::string& url, const std::optional<std::string>& readUrl) {
    if (url.rfind("sqlite:", 0) == 0) {
        return openSqliteStore(url.substr(7));
    }
    return openPostgresStore(url, readUrl);
}
