// The entries in PostgreSQL (see postgres_store.h), through libpqxx. One connection for writes and one for
// reads, each under its own mutex and made again after the server went away; every statement prepared.
#include "programs/hall/postgres_store.h"

#include <pqxx/pqxx>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>

#include "programs/hall/entry_columns.h"

namespace {

// Keeps the table, the bans and the shared submission counters in PostgreSQL. Each Link holds up
// to eight connections and lends one, locked, to a piece of work, turning database errors into
// StoreUnavailable. PostgresStore has two Links: one for writes and the checks that guard them,
// one for the pages, which may go to another server. Its constructor brings the schema up to date
// before any other method can run. The methods open a transaction, run statements prepared by name
// and commit where they changed something.
constexpr const char* schemaSteps[] = {
    "CREATE TABLE entries ("
    " seq BIGSERIAL PRIMARY KEY,"
    GQ_ENTRY_COLUMNS
    " replay BYTEA NOT NULL,"
    " hidden BOOLEAN NOT NULL DEFAULT FALSE);"
    "CREATE INDEX entries_rank ON entries (hidden, level DESC, seq);"
    "CREATE TABLE banned_tokens (token_hash TEXT PRIMARY KEY);"
    "CREATE TABLE submissions (limit_key TEXT NOT NULL, at TIMESTAMPTZ NOT NULL);"
    "CREATE INDEX submissions_key ON submissions (limit_key, at);",
};
// One version per step: step 0 takes a database from version 0 to 1. A step that has run somewhere
// is not run again, so a change of the schema goes into a new step at the end.
constexpr int schemaVersion = static_cast<int>(std::size(schemaSteps));
// Halls that start at once on one database migrate one after the other.
constexpr int64_t migrationLock = 0x676c696d;

// entryFrom reads these by position, so the order here and the indices there must change together.
constexpr const char* entryColumns = "seq, name, level, speed, fuel, flights, version, accepted";

// Gives 0 for whatever is no id. BIGSERIAL counts from 1, so 0 finds no row and the caller answers
// as for an unknown entry. Eighteen digits fit an int64_t, and refusing a leading zero leaves one
// spelling per entry: 7, not 07.
int64_t idNumber(const std::string& id) {
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos || id[0] == '0') {
        return 0;
    }
    return std::stoll(id);
}

// Leaves place unset: it depends on the other rows, and the callers fill it in.
StoredEntry entryFrom(const pqxx::row& row) {
    StoredEntry entry;
    entry.id = row[0].as<std::string>();
    entry.facts.name = row[1].as<std::string>();
    entry.facts.level = row[2].as<int>();
    entry.facts.speed = row[3].as<int>();
    entry.facts.fuel = row[4].as<int>();
    entry.facts.flights = row[5].as<int>();
    entry.facts.version = row[6].as<std::string>();
    entry.accepted = row[7].as<std::string>();
    return entry;
}

// Prepared statements belong to one connection, so each new connection has to pass through here
// before work uses the names.
void prepareStatements(pqxx::connection& connection) {
    const std::string columns = entryColumns;
    // Does not leave out hidden entries, so a hidden run still counts as there and cannot be sent
    // again.
    connection.prepare("run", "SELECT seq FROM entries WHERE identity = $1");
    // On a run that is there already nothing is inserted and no row comes back, which is how add
    // tells the two cases apart.
    connection.prepare("add", "INSERT INTO entries (identity, token_hash, name, level, speed, fuel, flights, version,"
                              " accepted, replay) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"
                              " ON CONFLICT (identity) DO NOTHING RETURNING seq");
    connection.prepare("total", "SELECT COUNT(*) FROM entries WHERE NOT hidden");
    connection.prepare("snapshot", "SELECT pg_current_snapshot()::text");
    connection.prepare("list", "SELECT " + columns +
                                   " FROM entries WHERE NOT hidden ORDER BY level DESC, seq LIMIT $1 OFFSET $2");
    connection.prepare("entry", "SELECT " + columns + " FROM entries WHERE seq = $1 AND NOT hidden");
    // Counts the entries ranked above one, by the same order as list: higher level first, then the
    // earlier seq. With level 9 as seq 4 and level 7 as seq 2 and 5, seq 5 has two before it and
    // place 3.
    connection.prepare("before", "SELECT COUNT(*) FROM entries WHERE NOT hidden AND (level > $1 OR (level = $1 AND"
                                 " seq < $2))");
    connection.prepare("replay", "SELECT replay FROM entries WHERE seq = $1 AND NOT hidden");
    connection.prepare("owner", "SELECT token_hash FROM entries WHERE seq = $1 AND NOT hidden");
    connection.prepare("remove", "DELETE FROM entries WHERE seq = $1 AND token_hash = $2");
    connection.prepare("banned", "SELECT 1 FROM banned_tokens WHERE token_hash = $1");
    connection.prepare("hide", "UPDATE entries SET hidden = TRUE WHERE seq = $1");
    connection.prepare("ban", "INSERT INTO banned_tokens (token_hash) VALUES ($1) ON CONFLICT DO NOTHING");
    // Clears old rows of all keys, not just the caller's, so the table holds about an hour of
    // submissions.
    connection.prepare("forget", "DELETE FROM submissions WHERE at < now() - interval '1 hour'");
    connection.prepare("submit", "INSERT INTO submissions (limit_key, at) VALUES ($1, now())");
    // The submission perHour before the latest: while it is within the hour, the limit is reached.
    connection.prepare("limit", "SELECT CEIL(EXTRACT(EPOCH FROM (at + interval '1 hour' - now())))::BIGINT"
                                " FROM submissions WHERE limit_key = $1 AND at >= now() - interval '1 hour'"
                                " ORDER BY at DESC OFFSET $2 LIMIT 1");
}

void migrate(pqxx::connection& connection) {
    pqxx::work work(connection);
    // Held until the transaction ends. A second hall waits here and then reads the version the
    // first one left.
    work.exec_params("SELECT pg_advisory_xact_lock($1)", migrationLock);
    work.exec("CREATE TABLE IF NOT EXISTS hall_schema (version INTEGER NOT NULL)");
    const pqxx::result read = work.exec("SELECT version FROM hall_schema");
    int version = 0;
    if (read.empty()) {
        // The one row must exist for the UPDATE at the end to find something to change.
        work.exec("INSERT INTO hall_schema (version) VALUES (0)");
    } else {
        version = read[0][0].as<int>();
    }
    // An older program could misread tables it does not know, so it refuses to start on them.
    if (version > schemaVersion) {
        throw StoreUnavailable("the database's schema is version " + std::to_string(version) +
                               ", newer than this hall's " + std::to_string(schemaVersion));
    }
    for (; version < schemaVersion; ++version) {
        // In PostgreSQL creating tables is part of the transaction: if a step fails, neither its
        // tables nor the new version stay.
        work.exec(schemaSteps[version]);
    }
    work.exec_params("UPDATE hall_schema SET version = $1", version);
    work.commit();
}

// Connections to one server, each made when first needed and again after it broke: a request takes a
// free one, so that commits of several requests wait for the disk together.
class Link {
  public:
    explicit Link(std::string url) : url_(std::move(url)) {}

    template <typename Work> auto with(Work&& work) {
        Connection& chosen = choose();
        // choose returns with the mutex already locked; adopt_lock takes it over, so it is
        // released on each way out.
        std::unique_lock lock(chosen.mutex, std::adopt_lock);
        auto& connection_ = chosen.connection;
        try {
            if (!connection_ || !connection_->is_open()) {
                connection_.reset();
                auto made = std::make_unique<pqxx::connection>(url_);
                // Done before the connection is put in its place. If preparing fails, the slot
                // stays empty and the next request starts afresh.
                prepareStatements(*made);
                connection_ = std::move(made);
            }
            // Run once and not repeated after a failure. An exception destroys the work's open
            // transaction, which rolls it back.
            return work(*connection_);
        } catch (const pqxx::broken_connection& error) {
            // The special cases stand before pqxx::failure, their base class, or their messages
            // would not be reached. All three drop the connection, so the next use makes a new
            // one.
            connection_.reset();
            throw StoreUnavailable(std::string("the database went away: ") + error.what());
        } catch (const pqxx::in_doubt_error& error) {
            connection_.reset();
            throw StoreUnavailable(std::string("a commit's outcome is unknown: ") + error.what());
        } catch (const pqxx::failure& error) {
            connection_.reset();
            throw StoreUnavailable(std::string("the database refused a statement: ") + error.what());
        } catch (const std::exception& error) {
            // Errors from outside the database, such as a failed conversion, leave the connection
            // in place.
            throw StoreUnavailable(std::string("the database failed: ") + error.what());
        }
    }

  private:
    static constexpr std::size_t connections = 8;
    struct Connection {
        std::mutex mutex;
        std::unique_ptr<pqxx::connection> connection;
    };

    // Locked: the first free connection, or the next in turn when all are busy.
    Connection& choose() {
        for (Connection& candidate : pool_) {
            if (candidate.mutex.try_lock()) {
                return candidate;
            }
        }
        // All are busy: the counter spreads the waiters over the connections, so they do not all
        // queue for the first.
        Connection& next = pool_[turn_++ % connections];
        next.mutex.lock();
        return next;
    }

    std::string url_;
    std::array<Connection, connections> pool_;
    std::atomic<std::size_t> turn_{0};
};

class PostgresStore final : public EntryStore {
  public:
    // Without a read address both links go to the same server, each with connections of its own.
    // Migration runs on the write link, since a replica takes no changes.
    PostgresStore(const std::string& url, const std::optional<std::string>& readUrl)
        : write_(url), read_(readUrl.value_or(url)) {
        write_.with([](pqxx::connection& connection) {
            migrate(connection);
            return 0;
        });
    }

    std::optional<std::string> idOfRun(const std::string& identity) override {
        // Asked of the write server: a replica may lag behind and miss a run stored a moment ago.
        return write_.with([&](pqxx::connection& connection) -> std::optional<std::string> {
            pqxx::read_transaction work(connection);
            const pqxx::result found = work.exec_prepared("run", identity);
            if (found.empty()) {
                return std::nullopt;
            }
            return found[0][0].as<std::string>();
        });
    }

    Added add(const NewEntry& entry) override {
        return write_.with([&](pqxx::connection& connection) -> Added {
            pqxx::work work(connection);
            // Passes the replay as bytes for the BYTEA column, so a zero byte or invalid UTF-8 in
            // it does no harm.
            const pqxx::binarystring replay(entry.replay.data(), entry.replay.size());
            const pqxx::result inserted =
                work.exec_prepared("add", entry.identity, entry.tokenHash, entry.facts.name, entry.facts.level,
                                   entry.facts.speed, entry.facts.fuel, entry.facts.flights, entry.facts.version,
                                   entry.accepted, replay);
            if (!inserted.empty()) {
                const int64_t seq = inserted[0][0].as<int64_t>();
                // The new row is visible to its own transaction but not counted, as its seq is not
                // below itself. With none before it the place is 1.
                const int64_t before = work.exec_prepared("before", entry.facts.level, seq)[0][0].as<int64_t>();
                work.commit();
                return {true, std::to_string(seq), {std::to_string(seq), before + 1, entry.facts, entry.accepted}};
            }
            // The insert waited for any transaction that was storing the same run, so its row can
            // be read now. It is missing only if it was deleted in between.
            const pqxx::result found = work.exec_prepared("run", entry.identity);
            work.commit();
            if (found.empty()) {
                throw StoreUnavailable("the run's entry went away while it was stored");
            }
            return {false, found[0][0].as<std::string>(), {}};
        });
    }

    EntryPage list(int64_t offset, int64_t limit) override {
        return read_.with([&](pqxx::connection& connection) {
            // One snapshot for the count and the rows.
            pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> work(connection);
            EntryPage page;
            page.total = work.exec_prepared("total")[0][0].as<int64_t>();
            const pqxx::result rows = work.exec_prepared("list", limit, offset);
            // Places follow from the order: with offset 100 the first row is place 101.
            int64_t place = offset + 1;
            for (const pqxx::row& row : rows) {
                page.entries.push_back(entryFrom(row));
                page.entries.back().place = place++;
            }
            return page;
        });
    }

    std::optional<StoredEntry> entry(const std::string& id) override {
        return read_.with([&](pqxx::connection& connection) -> std::optional<StoredEntry> {
            // The row and the count of those before it come from one snapshot, so a submission
            // between the two statements cannot shift the place.
            pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> work(connection);
            const pqxx::result rows = work.exec_prepared("entry", idNumber(id));
            if (rows.empty()) {
                return std::nullopt;
            }
            StoredEntry found = entryFrom(rows[0]);
            found.place = work.exec_prepared("before", found.facts.level, idNumber(id))[0][0].as<int64_t>() + 1;
            return found;
        });
    }

    std::optional<std::string> replay(const std::string& id) override {
        return read_.with([&](pqxx::connection& connection) -> std::optional<std::string> {
            pqxx::read_transaction work(connection);
            const pqxx::result rows = work.exec_prepared("replay", idNumber(id));
            if (rows.empty()) {
                return std::nullopt;
            }
            return pqxx::binarystring(rows[0][0]).str();
        });
    }

    Removal remove(const std::string& id, const std::string& tokenHash) override {
        return write_.with([&](pqxx::connection& connection) {
            pqxx::work work(connection);
            // Hidden entries are not found here, so their senders cannot delete them. Both early
            // returns leave without a commit, having changed nothing.
            const pqxx::result owner = work.exec_prepared("owner", idNumber(id));
            if (owner.empty()) {
                return Removal::notFound;
            }
            if (owner[0][0].as<std::string>() != tokenHash) {
                return Removal::otherToken;
            }
            const pqxx::result removed = work.exec_prepared("remove", idNumber(id), tokenHash);
            work.commit();
            // Another request may have deleted the row since its owner was read; then no row is
            // affected and the answer is notFound.
            return removed.affected_rows() == 1 ? Removal::removed : Removal::notFound;
        });
    }

    bool tokenBanned(const std::string& tokenHash) override {
        return write_.with([&](pqxx::connection& connection) {
            pqxx::read_transaction work(connection);
            return !work.exec_prepared("banned", tokenHash).empty();
        });
    }

    bool hide(const std::string& id) override {
        return write_.with([&](pqxx::connection& connection) {
            pqxx::work work(connection);
            const pqxx::result updated = work.exec_prepared("hide", idNumber(id));
            work.commit();
            // Also true for an entry that was hidden before, as the UPDATE still touches its row.
            return updated.affected_rows() == 1;
        });
    }

    void banToken(const std::string& tokenHash) override {
        write_.with([&](pqxx::connection& connection) {
            pqxx::work work(connection);
            work.exec_prepared("ban", tokenHash);
            work.commit();
            return 0;
        });
    }

    std::optional<int64_t> countSubmission(const std::string& key, int perHour) override {
        return write_.with([&](pqxx::connection& connection) -> std::optional<int64_t> {
            pqxx::work work(connection);
            work.exec_prepared("forget");
            work.exec_prepared("submit", key);
            // The new row is already in, at offset 0. With perHour 3 and submissions at 0, 600,
            // 1200 and 1800 seconds, offset 3 finds the one at 0, and the wait is 3600 - 1800 =
            // 1800 seconds.
            const pqxx::result over = work.exec_prepared("limit", key, perHour);
            work.commit();
            // A row exactly an hour old gives 0 seconds, which the caller would take as
            // permission, so a reached limit gives at least 1.
            return over.empty() ? 0 : std::max<int64_t>(1, over[0][0].as<int64_t>());
        });
    }

    // The reading server's snapshot, which names the transactions committed as far as it knows: while it is
    // as it was, a listing made since reads the same rows. A commit anywhere in the cluster moves it, that of
    // another hall or, on a replica, one replayed from the primary; reads alone do not.
    std::optional<uint64_t> generation() override {
        const std::string snapshot = read_.with([](pqxx::connection& connection) {
            // A single read needs no transaction around it, which saves the round trips of BEGIN
            // and COMMIT on each cached listing.
            pqxx::nontransaction work(connection);
            return work.exec_prepared("snapshot")[0][0].as<std::string>();
        });
        // Good for comparing within this process only; the number has no order, and a later one
        // may be smaller.
        return std::hash<std::string>{}(snapshot);
    }

    bool reachable() override {
        try {
            // Goes through the write link, so a connection that broke is made anew here and the
            // hall reports itself up again once the server is back.
            return write_.with([](pqxx::connection& connection) {
                pqxx::read_transaction work(connection);
                work.exec("SELECT 1");
                return true;
            });
        } catch (const StoreUnavailable&) {
            return false;
        }
    }

  private:
    Link write_;
    Link read_;
};

} // namespace

// Connects and migrates before it returns, so an unreachable database shows at the start as
// StoreUnavailable.
std::unique_ptr<EntryStore> openPostgresStore(const std::string& url, const std::optional<std::string>& readUrl) {
    return std::make_unique<PostgresStore>(url, readUrl);
}
