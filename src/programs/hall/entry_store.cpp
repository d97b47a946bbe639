// The store that a --database URL names (see entry_store.h).
#include "programs/hall/entry_store.h"

#include "programs/hall/sqlite_store.h"

std::unique_ptr<EntryStore> openEntryStore(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0) {
        return openSqliteStore(url.substr(7));
    }
    throw StoreUnavailable("this hall was built without PostgreSQL; use --database sqlite:PATH");
}
