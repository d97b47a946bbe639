// The entries in SQLite (see sqlite_store.h). One connection under a mutex: the hall's writes are few and
// each commit waits for the disk anyway; every statement is prepared, with its values bound.
#include "programs/hall/sqlite_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <utility>

#include "programs/hall/entry_columns.h"

namespace {

// Each step brings the schema from the version before it to its own number (the list's index + 1).
constexpr const char* schemaSteps[] = {
    "CREATE TABLE entries ("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    GQ_ENTRY_COLUMNS
    " replay BLOB NOT NULL,"
    " hidden INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX entries_rank ON entries (hidden, level DESC, seq);"
    "CREATE TABLE banned_tokens (token_hash TEXT PRIMARY KEY);",
};
// The number of steps is the version this hall writes, so a new schema change is a new string at
// the end of the list. A database that has passed a step never runs it again, so editing an old
// one reaches only new databases.
constexpr int schemaVersion = static_cast<int>(std::size(schemaSteps));

// Owns one prepared statement from its constructor to its destructor and turns SQLite's result
// codes into StoreUnavailable. Parameters count from 1, as ?1 does, while the columns read after
// step() count from 0.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // When preparing fails SQLite leaves statement_ null, so the throw leaks nothing although
        // the destructor won't run.
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
            throw StoreUnavailable(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's string may go before
        // step(). The length is passed, so a zero byte inside the text doesn't end it.
        check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bindBlob(int index, const std::string& bytes) {
        // An empty string still has a non-null data(), so it is bound as a blob of no bytes and
        // not as NULL, which the replay column refuses.
        check(sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int index, int64_t value) {
        check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }
    // True while a row is there to read.
    bool step() {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result == SQLITE_DONE) {
            return false;
        }
        throw StoreUnavailable(std::string("the database refused a statement: ") + sqlite3_errmsg(db_));
    }
    int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string text(int column) const {
        // Reads text and blob columns alike as raw bytes. The pointer is asked for before the
        // length, the order SQLite wants, and the bytes are copied because the next step()
        // invalidates them. NULL and a blob of no bytes both give an empty string.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        return bytes == nullptr ? std::string()
                                : std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
    }

  private:
    void check(int result) {
        if (result != SQLITE_OK) {
            throw StoreUnavailable(std::string("cannot bind a value: ") + sqlite3_errmsg(db_));
        }
    }
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// entryFrom reads these columns by position, so a change in this order has to be made there too.
constexpr const char* entryColumns = "seq, name, level, speed, fuel, flights, version, accepted";

// Leaves place unset: it depends on the other rows, so list() and entry() fill it in themselves.
StoredEntry entryFrom(const Statement& row) {
    StoredEntry entry;
    entry.id = std::to_string(row.integer(0));
    entry.facts.name = row.text(1);
    entry.facts.level = static_cast<int>(row.integer(2));
    entry.facts.speed = static_cast<int>(row.integer(3));
    entry.facts.fuel = static_cast<int>(row.integer(4));
    entry.facts.flights = static_cast<int>(row.integer(5));
    entry.facts.version = row.text(6);
    entry.accepted = row.text(7);
    return entry;
}

// An id as the hall gives them (the decimal row number), or 0 for any other text.
int64_t idNumber(const std::string& id) {
    // Eighteen digits always fit an int64_t, so stoll can't throw. A leading zero is refused so
    // that each row has one spelling: "12" gives 12, while "012", "+12" and "12a" give 0, which no
    // row has because AUTOINCREMENT starts at 1.
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos || id[0] == '0') {
        return 0;
    }
    return std::stoll(id);
}

// Each public method holds mutex_ for its whole length and declares the lock before its
// statements, so they are finalized while it is still held. The mutex isn't recursive: a public
// method that called another would deadlock.
class SqliteStore final : public EntryStore {
  public:
    explicit SqliteStore(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands back a connection even when opening fails. The reason is copied
            // out of it before it is closed, and it is null only when there was no memory for it.
            const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreUnavailable("cannot open the database '" + path + "': " + reason);
        }
        sqlite3_busy_timeout(db_, 5000);
        execute("PRAGMA journal_mode=WAL");
        execute("PRAGMA synchronous=FULL");
        migrate();
    }
    ~SqliteStore() override { sqlite3_close(db_); }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Finds hidden entries as well, unlike the reads by id: a run that was hidden still counts as
    // stored.
    std::optional<std::string> idOfRun(const std::string& identity) override {
        const std::lock_guard lock(mutex_);
        Statement find(db_, "SELECT seq FROM entries WHERE identity = ?1");
        find.bind(1, identity);
        if (find.step()) {
            return std::to_string(find.integer(0));
        }
        return std::nullopt;
    }

    Added add(const NewEntry& entry) override {
        const std::lock_guard lock(mutex_);
        ++writes_;
        Statement insert(db_, "INSERT INTO entries (identity, token_hash, name, level, speed, fuel, flights, version,"
                              " accepted, replay) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"
                              " ON CONFLICT (identity) DO NOTHING");
        insert.bind(1, entry.identity).bind(2, entry.tokenHash).bind(3, entry.facts.name);
        insert.bind(4, entry.facts.level).bind(5, entry.facts.speed).bind(6, entry.facts.fuel);
        insert.bind(7, entry.facts.flights).bind(8, entry.facts.version).bind(9, entry.accepted);
        insert.bindBlob(10, entry.replay);
        insert.step();
        // One changed row means the insert took place; on a known identity DO NOTHING leaves the
        // count at 0. The count and the row id belong to the connection, so both are read before
        // another write can run on it.
        if (sqlite3_changes(db_) == 1) {
            const int64_t seq = sqlite3_last_insert_rowid(db_);
            // The place is one more than the visible entries ranked ahead: a higher level, or the
            // same level and an earlier seq. With levels 5, 3 and 3 stored in that order, the
            // third has two ahead of it and gets place 3.
            Statement before(db_, "SELECT COUNT(*) FROM entries WHERE hidden = 0 AND (level > ?1 OR (level = ?1 AND seq < ?2))");
            before.bind(1, entry.facts.level).bind(2, seq);
            before.step();
            return {true, std::to_string(seq), {std::to_string(seq), before.integer(0) + 1, entry.facts, entry.accepted}};
        }
        // The identity was there already, so its existing id is returned with false and an empty
        // entry. Another process can delete that row between the two statements, and then there is
        // no id to give.
        Statement find(db_, "SELECT seq FROM entries WHERE identity = ?1");
        find.bind(1, entry.identity);
        if (!find.step()) {
            throw StoreUnavailable("the run's entry went away while it was stored");
        }
        return {false, std::to_string(find.integer(0)), {}};
    }

    EntryPage list(int64_t offset, int64_t limit) override {
        const std::lock_guard lock(mutex_);
        EntryPage page;
        Statement total(db_, "SELECT COUNT(*) FROM entries WHERE hidden = 0");
        total.step();
        page.total = total.integer(0);
        // The joined string lives until the end of this declaration, which is enough because the
        // constructor prepares the statement at once. The order is the one the places are counted
        // by in add() and entry(), so all three agree.
        Statement rows(db_, (std::string("SELECT ") + entryColumns +
                             " FROM entries WHERE hidden = 0 ORDER BY level DESC, seq LIMIT ?1 OFFSET ?2")
                                .c_str());
        rows.bind(1, limit).bind(2, offset);
        // Places follow from the offset without another query: with offset 50 the first row is
        // place 51.
        for (int64_t place = offset + 1; rows.step(); ++place) {
            page.entries.push_back(entryFrom(rows));
            page.entries.back().place = place;
        }
        return page;
    }

    std::optional<StoredEntry> entry(const std::string& id) override {
        const std::lock_guard lock(mutex_);
        Statement row(db_, (std::string("SELECT ") + entryColumns + " FROM entries WHERE seq = ?1 AND hidden = 0")
                               .c_str());
        row.bind(1, idNumber(id));
        if (!row.step()) {
            return std::nullopt;
        }
        StoredEntry found = entryFrom(row);
        Statement before(db_, "SELECT COUNT(*) FROM entries WHERE hidden = 0 AND (level > ?1 OR (level = ?1 AND seq < ?2))");
        before.bind(1, found.facts.level).bind(2, idNumber(id));
        before.step();
        found.place = before.integer(0) + 1;
        return found;
    }

    std::optional<std::string> replay(const std::string& id) override {
        const std::lock_guard lock(mutex_);
        Statement row(db_, "SELECT replay FROM entries WHERE seq = ?1 AND hidden = 0");
        row.bind(1, idNumber(id));
        if (!row.step()) {
            return std::nullopt;
        }
        return row.text(0);
    }

    // Looks up the owner first, to tell a wrong token from a missing entry. A hidden entry is
    // notFound even for its own token, so its row stays.
    Removal remove(const std::string& id, const std::string& tokenHash) override {
        const std::lock_guard lock(mutex_);
        ++writes_;
        Statement owner(db_, "SELECT token_hash FROM entries WHERE seq = ?1 AND hidden = 0");
        owner.bind(1, idNumber(id));
        if (!owner.step()) {
            return Removal::notFound;
        }
        if (owner.text(0) != tokenHash) {
            return Removal::otherToken;
        }
        Statement erase(db_, "DELETE FROM entries WHERE seq = ?1 AND token_hash = ?2");
        erase.bind(1, idNumber(id)).bind(2, tokenHash);
        erase.step();
        // No row changed means that another process removed the entry after the lookup.
        return sqlite3_changes(db_) == 1 ? Removal::removed : Removal::notFound;
    }

    bool tokenBanned(const std::string& tokenHash) override {
        const std::lock_guard lock(mutex_);
        Statement find(db_, "SELECT 1 FROM banned_tokens WHERE token_hash = ?1");
        find.bind(1, tokenHash);
        return find.step();
    }

    bool hide(const std::string& id) override {
        const std::lock_guard lock(mutex_);
        ++writes_;
        Statement update(db_, "UPDATE entries SET hidden = 1 WHERE seq = ?1");
        update.bind(1, idNumber(id));
        update.step();
        // SQLite counts the rows matched, not those whose value differs, so hiding an entry twice
        // is true both times; an unknown or malformed id is false.
        return sqlite3_changes(db_) == 1;
    }

    // Banning a token again changes nothing, and the entries it already has stay as they are.
    void banToken(const std::string& tokenHash) override {
        const std::lock_guard lock(mutex_);
        ++writes_;
        Statement insert(db_, "INSERT INTO banned_tokens (token_hash) VALUES (?1) ON CONFLICT DO NOTHING");
        insert.bind(1, tokenHash);
        insert.step();
    }

    std::optional<uint64_t> generation() override {
        const std::lock_guard lock(mutex_);
        // data_version moves with every commit of another connection, writes_ with this one's.
        Statement version(db_, "PRAGMA data_version");
        if (!version.step()) {
            return std::nullopt;
        }
        // The two counters take separate halves: data_version 3 and 2 writes give 3 * 4294967296 +
        // 2 = 12884901890. Write calls are counted before they run, so the value may move when no
        // row did. writes_ starts at 0 in each store, so only values from the same store compare.
        return (static_cast<uint64_t>(version.integer(0)) << 32) + writes_;
    }

    bool reachable() override {
        const std::lock_guard lock(mutex_);
        try {
            Statement probe(db_, "SELECT COUNT(*) FROM entries");
            return probe.step();
        } catch (const StoreUnavailable&) {
            return false;
        }
    }

  private:
    void execute(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // The message is SQLite's allocation: copied first, then freed, before the throw.
            const std::string reason = error != nullptr ? error : "unknown";
            sqlite3_free(error);
            throw StoreUnavailable("the database refused '" + std::string(sql).substr(0, 60) + "': " + reason);
        }
    }

    // Brings the schema to this version's in one transaction; a newer schema than this hall knows is refused.
    void migrate() {
        // Takes the write lock before the version is read, so two halls starting together can't
        // both run the same step: the second waits and then reads the version the first one wrote.
        execute("BEGIN IMMEDIATE");
        try {
            execute("CREATE TABLE IF NOT EXISTS hall_schema (version INTEGER NOT NULL)");
            int64_t version = 0;
            {
                // The inner block finalizes this read before the steps change the schema.
                Statement read(db_, "SELECT version FROM hall_schema");
                if (read.step()) {
                    version = read.integer(0);
                } else {
                    execute("INSERT INTO hall_schema (version) VALUES (0)");
                }
            }
            if (version > schemaVersion) {
                throw StoreUnavailable("the database's schema is version " + std::to_string(version) +
                                       ", newer than this hall's " + std::to_string(schemaVersion));
            }
            // A new database starts at 0, runs schemaSteps[0] and is written back as 1; one
            // already at schemaVersion runs nothing.
            for (; version < schemaVersion; ++version) {
                execute(schemaSteps[version]);
            }
            Statement write(db_, "UPDATE hall_schema SET version = ?1");
            write.bind(1, version);
            write.step();
            execute("COMMIT");
        } catch (...) {
            // Called directly and not through execute(), whose throw would replace the error being
            // passed on.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    // Guarded by mutex_; each method that writes raises it, for generation().
    uint64_t writes_ = 0;
};

} // namespace

std::unique_ptr<EntryStore> openSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

std::string backupSqlite(const std::string& path, const std::string& target) {
    if (!std::filesystem::exists(path)) {
        return "there is no database '" + path + "'";
    }
    const std::string part = target + ".part";
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    std::string error;
    // If the source can't be opened the copy isn't tried and stays null, which sqlite3_close
    // accepts.
    if (sqlite3_open_v2(path.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(part.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = "cannot open the database or the copy";
    } else if (sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main"); backup == nullptr) {
        error = std::string("cannot copy: ") + sqlite3_errmsg(copy);
    } else {
        // All pages in one step: the copy is one consistent moment of the database.
        const int result = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (result != SQLITE_DONE) {
            error = std::string("cannot copy: ") + sqlite3_errstr(result);
        }
    }
    sqlite3_close(source);
    // The copy is closed before the rename, and a failure here is reported only if no earlier
    // error explains it.
    if (sqlite3_close(copy) != SQLITE_OK && error.empty()) {
        error = "cannot finish the copy";
    }
    std::error_code failed;
    if (error.empty()) {
        std::filesystem::rename(part, target, failed);
        if (failed) {
            error = "cannot rename the copy into place: " + failed.message();
        }
    }
    if (!error.empty()) {
        // Whatever failed, the partial copy goes; the result of the removal is ignored so that the
        // first error is the one returned.
        std::filesystem::remove(part, failed);
    }
    return error;
}
