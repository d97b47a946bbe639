// Where the hall keeps its entries: the table's rows, each with its replay's bytes, the run's identity and
// the hash of the token that sent it. SQLite (one machine) and PostgreSQL (many) keep it alike.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "programs/hall/verify.h"

// The database cannot be reached or refused a statement: the request is answered 503 and nothing is kept.
struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct NewEntry {
    std::string identity;
    std::string tokenHash;
    EntryFacts facts;
    std::string accepted; // RFC 3339, UTC, the server's clock
    std::string replay;
};

struct StoredEntry {
    std::string id;
    int64_t place = 0; // 1 for the top of the table
    EntryFacts facts;
    std::string accepted;
};

struct EntryPage {
    std::vector<StoredEntry> entries;
    int64_t total = 0;
};

enum class Removal : uint8_t { removed, notFound, otherToken };

class EntryStore {
  public:
    virtual ~EntryStore() = default;
    // The entry that holds this run already, shown or hidden.
    virtual std::optional<std::string> idOfRun(const std::string& identity) = 0;
    // Stores the entry for good (committed when this returns): the entry as listed, with its place, or the id
    // of the entry that took the same run first (then added is false).
    struct Added {
        bool added;
        std::string id;
        StoredEntry entry;
    };
    virtual Added add(const NewEntry& entry) = 0;
    // Entries on the table, ranked: level first, then the earlier accepted.
    virtual EntryPage list(int64_t offset, int64_t limit) = 0;
    virtual std::optional<StoredEntry> entry(const std::string& id) = 0;
    virtual std::optional<std::string> replay(const std::string& id) = 0;
    virtual Removal remove(const std::string& id, const std::string& tokenHash) = 0;
    virtual bool tokenBanned(const std::string& tokenHash) = 0;
    // The operator's commands: false when there is no such entry.
    virtual bool hide(const std::string& id) = 0;
    virtual void banToken(const std::string& tokenHash) = 0;
    virtual bool reachable() = 0;
    // A number that changes whenever the table may have changed, by this process or another, so that a
    // listing may be answered again as it was; nothing when the store cannot tell.
    virtual std::optional<uint64_t> generation() { return std::nullopt; }
    // Counts one submission by key (a hash) where several halls share the counters: 0 within perHour, else
    // the seconds until the limit lets one through; nothing when this store keeps no counters.
    virtual std::optional<int64_t> countSubmission(const std::string& /*key*/, int /*perHour*/) {
        return std::nullopt;
    }
};

// The store that the --database URL names (sqlite:PATH or postgresql://...), with the replica to read
// from, its schema migrated to this version's.
std::unique_ptr<EntryStore> openEntryStore(const std::string& url, const std::optional<std::string>& readUrl = {});
