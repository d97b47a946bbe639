// glimmerquake-hall serving (see hall_server.h): each request's rules in its own handler, the replay's
// judgement in a child, and nothing answered 201 before it is committed.
#include "programs/hall/hall_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "programs/hall/entry_store.h"
#include "programs/hall/rate_limits.h"
#include "programs/hall/table_page.h"
#include "programs/hall/terminal_text.h"
#include "programs/hall/verifier_pool.h"

namespace {

using nlohmann::json;

// Serves the hall over HTTP: clients send replays and read a ranked table, as JSON or as a page.
// Hall registers the routes, and its API and table handlers run inside guarded, which turns a
// failing store into a 503. A submission passes the limits, the token, size and ban checks and a
// first reading of the replay, then claims its run, goes to the verifier pool and at last to the
// store. Listings come from a cache tied to the store's generation. serveHall blocks the ending
// signals before it starts threads, opens the store, binds two servers and serves until the signal
// thread stops them.
constexpr std::size_t mostReplayBytes = 256 * 1024;
constexpr int64_t defaultLimit = 50;
// A greater limit in the query is cut down to this, not refused.
constexpr int64_t mostLimit = 500;
constexpr int64_t pageRows = 100;
// Threads for each of the two servers. A submission keeps its thread while its run is checked or
// while it waits for another request's claim, so slow checks take these from the readers.
constexpr int serverThreads = 64;
// Both ends are allowed lengths. The 401 text in submit repeats the two numbers and has to change
// with them.
constexpr std::size_t shortestToken = 22;
constexpr std::size_t longestToken = 128;

// Held over all the writes of one line, since stdout's own lock covers a single call and another
// thread's text could slip in between.
std::mutex logMutex;

// One line on standard output, whole, even when several threads log at once.
void logLine(const std::string& line) {
    const std::lock_guard lock(logMutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // When stdout is a pipe or a file it is fully buffered: without the flush a line would wait
    // until the buffer fills.
    std::fflush(stdout);
}

// UTC to the second in a fixed width, so these texts sort in order of time. gmtime_r fills the
// caller's own parts, where gmtime would share one buffer between the threads.
std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// By default dump throws on a string that is not valid UTF-8. With replace the bad bytes become
// U+FFFD, so an odd name or error text cannot turn an answer into an exception.
std::string dumped(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void answerJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(dumped(body) + "\n", "application/json");
}

void answerError(httplib::Response& res, int status, const std::string& error) {
    answerJson(res, status, {{"error", error}});
}

// The public form of an entry, the same in the listing, the single entry and the 201. The token's
// hash and the run's identity are left out.
json entryJson(const StoredEntry& entry) {
    return {{"id", entry.id},
            {"place", entry.place},
            {"name", entry.facts.name},
            {"level", entry.facts.level},
            {"speed", entry.facts.speed},
            {"fuel", entry.facts.fuel},
            {"flights", entry.facts.flights},
            {"accepted", entry.accepted},
            {"version", entry.facts.version}};
}

// The bearer token, if the request carries a well-formed one.
std::optional<std::string> bearerToken(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
    // request without the header gives an empty string and fails it too.
    if (header.rfind(scheme, 0) != 0) {
        return std::nullopt;
    }
    std::string token = header.substr(scheme.size());
    // The limits are on the token alone, after the scheme is cut off. Spaces around it are not
    // trimmed: they count as wrong characters.
    if (token.size() < shortestToken || token.size() > longestToken ||
        token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") !=
            std::string::npos) {
        return std::nullopt;
    }
    return token;
}

// A count from the query, or the default; nothing when it is there but no count.
std::optional<int64_t> queryCount(const httplib::Request& req, const char* name, int64_t otherwise) {
    if (!req.has_param(name)) {
        return otherwise;
    }
    const std::string text = req.get_param_value(name);
    // At most twelve digits keep stoll in range, as 999999999999 fits an int64_t. An empty value,
    // a sign or a space is refused, so offset=-1 is no count, while 007 is read as 7.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoll(text);
}

// Counters for the metrics page, kept in this process: they start at zero with each start of the
// hall. One mutex covers them all, so a scrape sees the sum and the count of the checks as one
// pair.
class Metrics {
  public:
    void accepted(double seconds) {
        const std::lock_guard lock(mutex_);
        ++accepted_;
        verified(seconds);
    }
    // seconds is given when a child did judge the run, so the check's time is counted although the
    // run was refused. Refusals made before a check pass none.
    void refused(std::string_view reason, std::optional<double> seconds = std::nullopt) {
        const std::lock_guard lock(mutex_);
        // A reason appears in the output from its first refusal on, since the map makes its entry
        // here.
        ++refused_[std::string(reason)];
        if (seconds) {
            verified(*seconds);
        }
    }
    std::string text(int queueLength) {
        const std::lock_guard lock(mutex_);
        std::string out = "# HELP hall_entries_accepted_total Entries accepted and stored.\n"
                          "# TYPE hall_entries_accepted_total counter\n"
                          "hall_entries_accepted_total " +
                          std::to_string(accepted_) +
                          "\n# HELP hall_entries_refused_total Submissions refused, by reason.\n"
                          "# TYPE hall_entries_refused_total counter\n";
        for (const auto& [reason, count] : refused_) {
            // The reason goes between the quotes as it is, so it has to be a plain word without
            // quotes, backslashes or line breaks.
            out += "hall_entries_refused_total{reason=\"" + reason + "\"} " + std::to_string(count) + "\n";
        }
        char seconds[64];
        std::snprintf(seconds, sizeof seconds, "%.6f", verifySeconds_);
        out += "# HELP hall_verify_seconds Time of each replay's check in its child.\n"
               "# TYPE hall_verify_seconds summary\n"
               "hall_verify_seconds_sum " +
               std::string(seconds) + "\nhall_verify_seconds_count " + std::to_string(verifyCount_) +
               "\n# HELP hall_verify_queue_length Checks running or waiting now.\n"
               "# TYPE hall_verify_queue_length gauge\n"
               "hall_verify_queue_length " +
               std::to_string(queueLength) + "\n";
        return out;
    }

  private:
    // Called with mutex_ held. It must not lock by itself: std::mutex is not recursive, and
    // accepted and refused would wait for themselves.
    void verified(double seconds) {
        verifySeconds_ += seconds;
        ++verifyCount_;
    }
    std::mutex mutex_;
    uint64_t accepted_ = 0;
    std::map<std::string, uint64_t> refused_;
    double verifySeconds_ = 0;
    uint64_t verifyCount_ = 0;
};

// The runs being checked now: a second submission of one waits for the first one's answer, so that the
// same run sent many times at once is checked once and accepted once.
class RunsInFlight {
  public:
    // Holds one identity for as long as the object lives. The RunsInFlight it was made from must
    // outlive it.
    class Claim {
      public:
        Claim(RunsInFlight& runs, std::string identity) : runs_(runs), identity_(std::move(identity)) {
            std::unique_lock lock(runs_.mutex_);
            // wait gives the mutex up while it sleeps and holds it again when the test passes, so
            // testing and inserting are one step: of several waiters for one identity one gets in,
            // and the rest sleep on.
            runs_.done_.wait(lock, [this] { return !runs_.identities_.contains(identity_); });
            runs_.identities_.insert(identity_);
        }
        ~Claim() {
            {
                const std::lock_guard lock(runs_.mutex_);
                runs_.identities_.erase(identity_);
            }
            // All waiters share one condition variable whatever run they wait for. notify_one
            // could wake one that waits for another identity, and the right one would sleep on.
            runs_.done_.notify_all();
        }
        // A copy would erase the same identity a second time, perhaps when another request already
        // holds it.
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;

      private:
        RunsInFlight& runs_;
        std::string identity_;
    };

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::set<std::string> identities_;
};

// Listings answered again while the table is as it was: under many readers the database is asked only
// whether anything changed.
class ListingCache {
  public:
    // Gives the body kept under key, or calls make for a new one. The key must hold all that the
    // body depends on apart from the table itself.
    template <typename Make>
    std::string answer(EntryStore& store, const std::string& key, Make&& make) {
        // Read before make runs. If the table changes meanwhile, the new body is filed under the
        // old generation and the next reader drops it; read afterwards, old rows could pass as
        // current ones.
        const std::optional<uint64_t> generation = store.generation();
        // A store that cannot tell its generation gets no caching at all.
        if (!generation) {
            return make();
        }
        {
            const std::lock_guard lock(mutex_);
            if (generation_ == *generation) {
                if (const auto found = bodies_.find(key); found != bodies_.end()) {
                    return found->second;
                }
            }
        }
        // Made without the lock, so a slow query does not hold up readers of other listings. Two
        // threads may make the same body at once, which costs time but changes nothing.
        std::string body = make();
        const std::lock_guard lock(mutex_);
        // The map holds bodies of one generation only. The bound matters when the table stands
        // still: readers asking for ever new offsets would otherwise grow it without end.
        if (generation_ != *generation || bodies_.size() >= mostKept) {
            bodies_.clear();
            generation_ = *generation;
        }
        // emplace leaves a body that another thread filed under this key in the meantime; both
        // stand for the same generation.
        bodies_.emplace(key, body);
        return body;
    }

  private:
    static constexpr std::size_t mostKept = 256;
    std::mutex mutex_;
    uint64_t generation_ = 0;
    std::map<std::string, std::string> bodies_;
};

// Holds the rules of the requests and what they share. Many server threads call one object at
// once, so what the handlers change lies in members with their own locking.
class Hall {
  public:
    Hall(const HallOptions& options, EntryStore& store, VerifierPool& pool)
        : options_(options), store_(store), pool_(pool), perToken_(options.ratePerToken),
          perAddress_(options.ratePerAddress) {}

    // The handlers capture this, so the Hall must live until the server has stopped. The lambdas
    // inside them capture by reference, which holds because guarded runs them before it returns.
    void route(httplib::Server& server) {
        server.Post("/api/v1/entries", [this](const httplib::Request& req, httplib::Response& res) {
            guarded(res, [&] { submit(req, res); });
        });
        server.Get("/api/v1/entries", [this](const httplib::Request& req, httplib::Response& res) {
            guarded(res, [&] { list(req, res); });
        });
        // httplib matches the pattern against the whole path and [^/]+ takes no slash, so
        // /api/v1/entries/7/replay does not come here with the id 7/replay but goes to the next
        // route.
        server.Get(R"(/api/v1/entries/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
            guarded(res, [&] { showEntry(req.matches[1], res); });
        });
        server.Get(R"(/api/v1/entries/([^/]+)/replay)", [this](const httplib::Request& req, httplib::Response& res) {
            guarded(res, [&] { showReplay(req.matches[1], res); });
        });
        server.Delete(R"(/api/v1/entries/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
            guarded(res, [&] { removeEntry(req, req.matches[1], res); });
        });
        server.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) { health(res); });
        server.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
            guarded(res, [&] { table(req, res); });
        });
    }

    void routeMetrics(httplib::Server& server) {
        server.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(metrics_.text(pool_.queueLength()), "text/plain; version=0.0.4");
        });
        server.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) { health(res); });
    }

  private:
    // Whatever the database cannot do now is a 503, and nothing was stored.
    template <typename Handler> void guarded(httplib::Response& res, Handler&& handler) {
        try {
            handler();
        } catch (const StoreUnavailable& error) {
            // The database's own words go to the log; the client gets a fixed text.
            logLine("database unavailable: " + terminalText(error.what()));
            answerError(res, 503, "the hall's database is unavailable; try again later");
        }
    }

    // The address the limits count by. The header is read only when the peer is the configured
    // proxy: from another peer it is just text which that client chose.
    std::string clientAddress(const httplib::Request& req) const {
        if (options_.trustedProxy && req.remote_addr == *options_.trustedProxy && req.has_header("X-Forwarded-For")) {
            // The proxy appends the address it saw last: anything before it the client may have written.
            std::string forwarded = req.get_header_value("X-Forwarded-For");
            const std::size_t comma = forwarded.rfind(',');
            // With the header "a, b" this leaves " b", and the trimming below gives "b". Without a
            // comma the whole value is the one address.
            forwarded = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
            const std::size_t first = forwarded.find_first_not_of(' ');
            const std::size_t last = forwarded.find_last_not_of(' ');
            // A last item that is empty or all spaces gives no address, and the peer's own is
            // used.
            if (first != std::string::npos) {
                return forwarded.substr(first, last - first + 1);
            }
        }
        return req.remote_addr;
    }

    // Stops at the first check that fails. Each return has set an answer and counted one outcome
    // in metrics_; a StoreUnavailable on the way skips the count and is answered by guarded.
    void submit(const httplib::Request& req, httplib::Response& res) {
        // Counted before the token is looked at, so requests with a missing or ill-formed token
        // use up the address's share as well.
        const int64_t addressWait = counted(perAddress_, options_.ratePerAddress, "address " + clientAddress(req));
        if (addressWait > 0) {
            refuseForNow(res, addressWait);
            return;
        }
        const std::optional<std::string> token = bearerToken(req);
        if (!token) {
            metrics_.refused("no_token");
            answerError(res, 401, "a submission needs 'Authorization: Bearer TOKEN' (22 to 128 of A-Z a-z 0-9 _ -)");
            return;
        }
        // From here on only the hash is used, for the limit, the ban and the stored owner; the
        // token itself is not kept.
        const std::string tokenHash = sha256Hex(*token);
        if (const int64_t wait = counted(perToken_, options_.ratePerToken, "token " + tokenHash); wait > 0) {
            refuseForNow(res, wait);
            return;
        }
        // The server's payload limit is the same constant, and the error texts here and in
        // configure name it as 256 KiB.
        if (req.body.size() > mostReplayBytes) {
            metrics_.refused("too_large");
            answerError(res, 413, "a replay holds at most 256 KiB");
            return;
        }
        if (store_.tokenBanned(tokenHash)) {
            metrics_.refused("banned_token");
            answerError(res, 403, "this token may send no more entries");
            return;
        }
        // Gives either a replay that can be judged or a refusal already decided, so a body that
        // fails here takes no place in the verifier queue.
        std::variant<Replay, Judgement> read = readForJudgement(req.body);
        if (const auto* refusal = std::get_if<Judgement>(&read)) {
            metrics_.refused(verdictName(refusal->verdict));
            // 400 says the body could not be read as a replay; 422 says it could, but the run does
            // not count.
            answerError(res, refusal->verdict == Verdict::malformed ? 400 : 422, refusal->reason);
            return;
        }
        const std::string identity = runIdentity(std::get<Replay>(read));
        // A first look without a claim: a run that is already stored gets its 409 at once and need
        // not wait behind another request.
        if (alreadyThere(identity, res)) {
            return;
        }
        // Held until submit returns, past store_.add, so the next waiter finds the entry stored.
        // It is given up on a refusal or an exception too, and then the next in line is checked in
        // its turn.
        const RunsInFlight::Claim claim(inFlight_, identity);
        // Two copies of a run arrive together and both pass the first look. One claims it and
        // stores the entry; the other wakes here, and without this second look it would be checked
        // all over again.
        if (alreadyThere(identity, res)) {
            return;
        }
        const Check check = pool_.check(req.body);
        // check.judgement is read only past this point: a full queue or a failed verifier says
        // nothing about the run, so the answer is a 503 that invites another try.
        if (check.outcome != Check::Outcome::judged) {
            const bool full = check.outcome == Check::Outcome::queueFull;
            metrics_.refused(full ? "queue_full" : "verifier_failed");
            res.set_header("Retry-After", "5");
            answerError(res, 503, full ? "the hall's verifiers are busy; try again later"
                                       : "the hall's verifier failed; try again later");
            return;
        }
        const Judgement& judgement = check.judgement;
        if (judgement.verdict != Verdict::accepted) {
            metrics_.refused(verdictName(judgement.verdict), check.seconds);
            answerError(res, judgement.verdict == Verdict::malformed ? 400 : 422, judgement.reason);
            return;
        }
        // The facts stored are those the check found, not anything the client claimed beside the
        // replay.
        const EntryStore::Added added = store_.add({identity, tokenHash, judgement.facts, utcNow(), req.body});
        // The claim covers this process alone. Another hall on the same database may have stored
        // the run since the second look, and the store then gives that entry's id.
        if (!added.added) {
            metrics_.refused("already_there");
            answerJson(res, 409, {{"error", "this run was accepted already"}, {"id", added.id}});
            return;
        }
        // Counted only after add returned, so the counter does not run ahead of the table.
        metrics_.accepted(check.seconds);
        res.set_header("Location", "/api/v1/entries/" + added.id);
        answerJson(res, 201, entryJson(added.entry));
    }

    // A submission counted against one limit: in the database when the store keeps the counters that several
    // halls share, else in this process. Keys are hashed: no address is kept as it came.
    int64_t counted(RateLimit& limit, int perHour, const std::string& key) {
        // A limit of 0 or less turns the counting off.
        if (perHour <= 0) {
            return 0;
        }
        // The prefix in the key, "address " or "token ", keeps the two kinds apart in a store that
        // counts both together.
        const std::string hashed = sha256Hex(key);
        // An empty optional means the store keeps no counters; a 0 is a real answer and must not
        // lead to a second count in limit.
        if (const std::optional<int64_t> wait = store_.countSubmission(hashed, perHour)) {
            return *wait;
        }
        return limit.count(hashed);
    }

    void refuseForNow(httplib::Response& res, int64_t waitSeconds) {
        metrics_.refused("rate_limited");
        res.set_header("Retry-After", std::to_string(waitSeconds));
        answerError(res, 429, "too many submissions this hour; try again in " + std::to_string(waitSeconds) + " s");
    }

    bool alreadyThere(const std::string& identity, httplib::Response& res) {
        if (const std::optional<std::string> id = store_.idOfRun(identity)) {
            metrics_.refused("already_there");
            answerJson(res, 409, {{"error", "this run was accepted already"}, {"id", *id}});
            return true;
        }
        return false;
    }

    void list(const httplib::Request& req, httplib::Response& res) {
        const std::optional<int64_t> offset = queryCount(req, "offset", 0);
        const std::optional<int64_t> limit = queryCount(req, "limit", defaultLimit);
        if (!offset || !limit) {
            answerError(res, 400, "offset and limit are counts of 0 or more");
            return;
        }
        // limit=9999 gives 500 rows, and limit=0 an empty list with the total.
        const int64_t rows = std::min(*limit, mostLimit);
        // Built from the cut row count, so limit=500 and limit=9999 share one body. The word in
        // front keeps it apart from the page's keys in the same cache.
        const std::string key = "json " + std::to_string(*offset) + " " + std::to_string(rows);
        res.set_content(listings_.answer(store_, key,
                                         [&] {
                                             const EntryPage page = store_.list(*offset, rows);
                                             json entries = json::array();
                                             for (const StoredEntry& entry : page.entries) {
                                                 entries.push_back(entryJson(entry));
                                             }
                                             // total comes from the store with the page, so a
                                             // client can tell how far to go on.
                                             return dumped({{"entries", entries}, {"total", page.total}}) + "\n";
                                         }),
                        "application/json");
    }

    void showEntry(const std::string& id, httplib::Response& res) {
        if (const std::optional<StoredEntry> entry = store_.entry(id)) {
            answerJson(res, 200, entryJson(*entry));
        } else {
            answerError(res, 404, "no such entry");
        }
    }

    void showReplay(const std::string& id, httplib::Response& res) {
        if (const std::optional<std::string> replay = store_.replay(id)) {
            res.set_content(*replay, "text/plain; charset=utf-8");
        } else {
            answerError(res, 404, "no such entry");
        }
    }

    void removeEntry(const httplib::Request& req, const std::string& id, httplib::Response& res) {
        const std::optional<std::string> token = bearerToken(req);
        if (!token) {
            answerError(res, 401, "a deletion needs the token that sent the entry");
            return;
        }
        // The store compares the hash with the one saved at submission, so the sender proves
        // ownership without the hall having kept the token.
        switch (store_.remove(id, sha256Hex(*token))) {
        case Removal::removed:
            res.status = 204;
            break;
        case Removal::notFound:
            answerError(res, 404, "no such entry");
            break;
        case Removal::otherToken:
            answerError(res, 403, "another token sent this entry");
            break;
        }
    }

    void health(httplib::Response& res) {
        // Not run inside guarded: reachable reports a failure as false.
        const bool up = store_.reachable();
        res.status = up ? 200 : 503;
        res.set_content(up ? "ok\n" : "the database is unreachable\n", "text/plain");
    }

    void table(const httplib::Request& req, httplib::Response& res) {
        // Unlike the JSON listing, the page takes an ill-formed offset as 0 and shows the first
        // rows.
        const int64_t offset = queryCount(req, "offset", 0).value_or(0);
        res.set_content(listings_.answer(store_, "html " + std::to_string(offset),
                                         [&] { return tablePage(store_.list(offset, pageRows), offset, pageRows); }),
                        "text/html; charset=utf-8");
    }

    // The options, the store and the pool belong to serveHall, which declares them before the Hall
    // so that they outlive it.
    const HallOptions& options_;
    EntryStore& store_;
    VerifierPool& pool_;
    RateLimit perToken_;
    RateLimit perAddress_;
    Metrics metrics_;
    RunsInFlight inFlight_;
    ListingCache listings_;
};

void configure(httplib::Server& server) {
    // httplib takes ownership of the pool it gets here.
    server.new_task_queue = [] { return new httplib::ThreadPool(serverThreads); };
    server.set_tcp_nodelay(true);
    // A slow client holds a thread no longer than these: reading its request, writing the answer, and
    // idling between requests on a kept connection.
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_keep_alive_timeout(5);
    // After this many requests the connection is closed, which frees its thread for another
    // client.
    server.set_keep_alive_max_count(100);
    server.set_payload_max_length(mostReplayBytes);
    // remote_addr is the peer, so behind a proxy the log shows the proxy. Method and path come
    // from the client and pass through terminalText first.
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        logLine(terminalText(req.remote_addr) + " \"" + terminalText(req.method) + " " + terminalText(req.path) +
                "\" " + std::to_string(res.status) + " " + std::to_string(res.body.size()));
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // httplib calls this for error statuses, those set by the handlers too. Their JSON is
        // already there and must stay; an empty body means httplib refused by itself, as with an
        // unknown path.
        if (res.body.empty()) {
            const std::string reason = res.status == 413   ? "a replay holds at most 256 KiB"
                                       : res.status == 404 ? "not found"
                                                           : "the request was refused (" + std::to_string(res.status) + ")";
            answerError(res, res.status, reason);
        }
    });
}

// Binds the server to "ADDR:PORT" (port 0: any free one); the port, or -1.
int bindTo(httplib::Server& server, const std::string& address) {
    std::string host;
    int port = 0;
    if (!splitListenAddress(address, host, port)) {
        return -1;
    }
    // The two calls report differently: this one gives the port or -1, the other only whether it
    // worked.
    if (port == 0) {
        return server.bind_to_any_port(host);
    }
    return server.bind_to_port(host, port) ? port : -1;
}

// httplib listens with a backlog of 5: a burst of clients beyond it waits for SYN retries or is reset. The
// listening socket bound to port gets the system's largest backlog instead (listen again on a listening
// socket only changes its backlog).
void widenBacklog(int port) {
    // httplib does not hand out its socket, so the process's descriptors are tried one by one,
    // after the three standard ones. This works only once the server is bound.
    for (int fd = 3; fd < 1024; ++fd) {
        int listening = 0;
        socklen_t length = sizeof listening;
        // Fails on a descriptor that is closed or no socket, and gives 0 for a socket that does
        // not listen.
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || listening == 0) {
            continue;
        }
        // Wide enough for either address family; which one it is shows only afterwards in
        // ss_family.
        sockaddr_storage address{};
        socklen_t addressLength = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0) {
            continue;
        }
        // The port lies in network byte order. Any other family gives -1, which matches no port.
        const int bound = address.ss_family == AF_INET
                              ? ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port)
                          : address.ss_family == AF_INET6
                              ? ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port)
                              : -1;
        if (bound == port) {
            ::listen(fd, SOMAXCONN);
        }
    }
}

// Takes the host from the option but the port from the bind, since the option may have said 0.
std::string shownAddress(const std::string& address, int port) {
    std::string host;
    int ignored = 0;
    splitListenAddress(address, host, ignored);
    // A host with a colon is IPv6 and needs brackets to set off the port: ::1 and 8080 give
    // [::1]:8080.
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// The small verifier's program: beside the hall's in the build folder, or where an install puts it
// relative to the hall's (libexec beside bin, whatever the prefix); else the hall's own, which checks too.
std::string verifierProgram(const std::string& program) {
    const std::filesystem::path folder = std::filesystem::path(program).parent_path();
    for (const std::filesystem::path& candidate :
         {folder / "glimmerquake-hall-verifier", folder / GQ_HALL_VERIFIER_FROM_BIN}) {
        // The first candidate that may be executed wins, so a verifier beside the hall goes before
        // an installed one.
        if (::access(candidate.c_str(), X_OK) == 0) {
            // Folds the dots away by text alone: /usr/bin/../libexec/v becomes /usr/libexec/v.
            return candidate.lexically_normal().string();
        }
    }
    return program;
}

} // namespace

int serveHall(const HallOptions& options, const std::string& program) {
    // The ending signals are taken by one thread of their own; every other thread, httplib's too, is
    // started with them blocked.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    // New threads inherit the mask, so this comes before the pool and the servers. A blocked
    // signal stays pending for sigwait; unblocked, it would end the process at once.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    // Writing to a connection the client has closed then fails with an error, where SIGPIPE would
    // by default end the whole process.
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<EntryStore> store;
    try {
        store = openEntryStore(options.database, options.readDatabase);
    } catch (const StoreUnavailable& error) {
        std::fprintf(stderr, "glimmerquake-hall: %s\n", terminalText(error.what()).c_str());
        return 69;
    }
    // hardware_concurrency may return 0 when it cannot tell, and the hall still needs one
    // verifier.
    const int verifiers = options.verifiers > 0 ? options.verifiers
                                                : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::string verifier = verifierProgram(program);
    VerifierPool pool(verifier, verifiers, verifiers * 4);
    // Store, pool, hall and servers are declared in this order on purpose: each uses the ones
    // before it, and they are destroyed in reverse.
    Hall hall(options, *store, pool);

    httplib::Server server;
    httplib::Server metrics;
    configure(server);
    configure(metrics);
    hall.route(server);
    hall.routeMetrics(metrics);
    // Without an index.html the hall still serves the table and the API; just /play/ is not
    // mounted.
    const bool site = std::filesystem::is_regular_file(std::filesystem::path(options.site) / "index.html");
    if (site) {
        server.set_mount_point("/play/", options.site);
    }

    // Both ports are bound before either serves, so a taken port ends the start early, and the log
    // line can name the real ports.
    const int port = bindTo(server, options.listen);
    const int metricsPort = bindTo(metrics, options.metricsListen);
    if (port < 0 || metricsPort < 0) {
        std::fprintf(stderr, "glimmerquake-hall: cannot listen on %s\n",
                     terminalText(port < 0 ? options.listen : options.metricsListen).c_str());
        return 69;
    }
    widenBacklog(port);
    widenBacklog(metricsPort);
    logLine("glimmerquake-hall " GQ_VERSION ": the table on http://" + shownAddress(options.listen, port) +
            "/, metrics on http://" + shownAddress(options.metricsListen, metricsPort) + "/metrics, " +
            std::to_string(verifiers) + " verifiers (" + terminalText(verifier) + "), " +
            (site ? "the page from " + terminalText(options.site) : std::string("no page to serve")));

    std::thread signals([&server, &metrics, ending] {
        int signal = 0;
        // Sleeps until one of the two signals is pending and takes it as a plain return, so the
        // code after it may lock and log, which a signal handler may not.
        sigwait(&ending, &signal);
        logLine("glimmerquake-hall: ending on signal " + std::to_string(signal) + ", after what is in flight");
        server.stop();
        metrics.stop();
    });
    // listen_after_bind blocks until stop, so the metrics need a thread beside the main one, which
    // serves the table.
    std::thread metricsThread([&metrics] { metrics.listen_after_bind(); });
    server.listen_after_bind();
    // The server is stopped only by the signal thread: wait for it, then for the metrics.
    signals.join();
    metricsThread.join();
    logLine("glimmerquake-hall: ended");
    return 0;
}
