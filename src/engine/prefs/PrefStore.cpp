#include "engine/prefs/PrefStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace pb {

namespace {

constexpr int kSchemaVersion = 1;
// Open may have to wait for another process to finish a checkpoint.
constexpr int kOpenBusyMs = 2000;
// Commit runs at the end of a frame: better to fail fast and retry next frame than to stall.
constexpr int kCommitBusyMs = 20;

// Rows per upsert statement: one statement step per row costs more than the row itself.
constexpr int kBatchRows = 64;

constexpr std::string_view kTagInt = "int";
constexpr std::string_view kTagFloat = "float";
constexpr std::string_view kTagString = "string";

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT NOT NULL PRIMARY KEY, type TEXT NOT NULL, value) WITHOUT ROWID";

bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string_view columnBytes(sqlite3_stmt* st, int col) {
    const void* p =
        sqlite3_column_type(st, col) == SQLITE_BLOB ? sqlite3_column_blob(st, col) : sqlite3_column_text(st, col);
    int n = sqlite3_column_bytes(st, col);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string_view();
}

// Runs a constant statement, calling onRow(stmt) for each row until it returns false.
// Returns the SQLite code (SQLITE_OK when it ran to the end or was stopped) and fills err.
template <typename F>
int eachRow(sqlite3* db, const char* sql, std::string& err, F&& onRow) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!onRow(st)) break;
        }
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) err = fmt::format("{}: {}", sql, sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rc;
}

// Hand-edited rows may hold doubles a float cannot; converting those would be undefined.
float toFloat(double d) {
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    if (std::fabs(d) > FLT_MAX) {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return std::signbit(d) ? -inf : inf;
    }
    return static_cast<float>(d);
}

bool sameValue(const auto& a, const auto& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

// SQLite itself takes some short files (a single byte, for one) for an empty database and would
// write over them, so anything that does not begin like a database is caught here first. An empty
// file is a store still to be written.
bool foreignFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    char head[16] = {};
    in.read(head, sizeof head);
    if (in.gcount() == 0) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // 512 bytes is the smallest page, so the smallest database.
    return in.gcount() < 16 || std::memcmp(head, "SQLite format 3", 16) != 0 || (!ec && size < 512);
}

bool pathTaken(const std::string& p) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        if (std::filesystem::exists(std::filesystem::symlink_status(p + suffix, ec))) return true;
    }
    return false;
}

// The first column of the first row of a query that answers with a number.
int firstInt(sqlite3* db, const char* sql, std::string& why, int& out) {
    return eachRow(db, sql, why, [&](sqlite3_stmt* st) {
        out = sqlite3_column_int(st, 0);
        return false;
    });
}

}  // namespace

PrefStore::PrefStore() = default;

PrefStore::~PrefStore() { close(); }

std::string PrefStore::defaultPath() {
    const std::string folder = userFolder();
    return folder.empty() ? folder : (std::filesystem::path(folder) / "prefs.sqlite").string();
}

std::string PrefStore::userFolder() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;  // a relative value is to be ignored, as for every XDG variable
    } else if (home && home[0] != '\0') {
        base = std::filesystem::path(home) / ".local/share";
    } else {
        passwd pw{};
        passwd* found = nullptr;
        char buf[4096];
        if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) != 0 || !found || !pw.pw_dir) return {};
        base = std::filesystem::path(pw.pw_dir) / ".local/share";
    }
    return (base / "pawbrook").string();
}

bool PrefStore::open(const std::string& path) {
    close();
    if (path.empty()) {
        logLine("prefs: no path given; saved state stays in memory only");
        return false;
    }
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::create_directories(parent, ec) && ec) {
        logf("prefs: cannot create {}: {}; saved state stays in memory only", parent.string(), ec.message());
        return false;
    }

    ValueMap loaded;
    std::string why;
    Attach result = attach(path, loaded, why);
    if (result == Attach::Damaged) {
        std::string movedTo;
        if (!moveAside(path, movedTo)) return false;
        logf("prefs: {} is damaged ({}); moved it to {} and started a fresh store", path, why, movedTo);
        loaded.clear();
        result = attach(path, loaded, why);
    }
    if (result == Attach::Refused) {
        logf("prefs: {} {}; left untouched, saved state stays in memory only", path, why);
        return false;
    }
    if (result != Attach::Ok) {
        logf("prefs: cannot open {}: {}; saved state stays in memory only", path, why);
        return false;
    }

    // Writes made while in memory only land on top of what the file held.
    if (cleared_) loaded.clear();
    for (const std::string& key : removed_) loaded.erase(key);
    for (auto it : pending_) loaded.insert_or_assign(it->first, it->second);
    values_ = std::move(loaded);
    pending_.clear();
    for (auto it = values_.begin(); it != values_.end(); ++it)
        if (it->second.pending) pending_.push_back(it);
    path_ = path;
    return true;
}

PrefStore::Attach PrefStore::attach(const std::string& path, ValueMap& loaded, std::string& why) {
    if (foreignFile(path)) {
        why = "not an SQLite database";
        return Attach::Damaged;
    }
    // One thread uses the connection, so SQLite's own locking of it is pure cost.
    int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        detach(false);
        return Attach::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kOpenBusyMs);

    bool needsSetup = false;
    Attach result = inspect(loaded, needsSetup, why);
    if (result == Attach::Ok && sqlite3_db_readonly(db_, "main") == 1) {
        why = "the file is read-only";
        result = Attach::Failed;
    }
    if (result != Attach::Ok) {
        // Checkpointing on close would write into a file that is about to be moved aside.
        detach(false);
        return result;
    }

    // Nothing is written before the file has been judged sound, so a damaged one keeps its bytes.
    std::string mode;
    rc = eachRow(db_, "PRAGMA journal_mode=WAL", why, [&](sqlite3_stmt* st) {
        mode = columnBytes(st, 0);
        return false;
    });
    if (rc == SQLITE_OK && mode != "wal") {
        logf("prefs: {} cannot use write-ahead logging; journal mode is '{}'", path, mode);
    }
    if (rc == SQLITE_OK) rc = eachRow(db_, "PRAGMA synchronous=NORMAL", why, [](sqlite3_stmt*) { return false; });
    if (rc == SQLITE_OK && needsSetup) {
        const std::string setup =
            fmt::format("BEGIN IMMEDIATE; {}; PRAGMA user_version={}; COMMIT", kCreateTable, kSchemaVersion);
        char* err = nullptr;
        rc = sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            why = fmt::format("creating the table: {}", err ? err : sqlite3_errstr(rc));
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_free(err);
    }
    if (rc == SQLITE_OK && !prepareStatements(why)) rc = SQLITE_ERROR;
    if (rc != SQLITE_OK) {
        detach(false);
        return isDamage(rc) ? Attach::Damaged : Attach::Failed;
    }
    sqlite3_busy_timeout(db_, kCommitBusyMs);
    return Attach::Ok;
}

// The value of a (key, type, value) row; nothing, with what is wrong in `bad`, for a row
// without a key, an unknown type tag or a value its tag does not allow.
std::optional<PrefStore::Value> PrefStore::rowValue(sqlite3_stmt* st, std::string& bad) {
    std::string_view tag = columnBytes(st, 1);
    int valueType = sqlite3_column_type(st, 2);
    std::optional<Value> value;
    if (sqlite3_column_type(st, 0) == SQLITE_NULL) {
        bad = "a row without a key";
        return std::nullopt;
    }
    if (tag == kTagInt) {
        sqlite3_int64 i = sqlite3_column_int64(st, 2);
        if (valueType == SQLITE_INTEGER && i >= INT32_MIN && i <= INT32_MAX) value = static_cast<int32_t>(i);
    } else if (tag == kTagFloat) {
        if (valueType == SQLITE_NULL) value = std::numeric_limits<float>::quiet_NaN();
        if (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER) value = toFloat(sqlite3_column_double(st, 2));
    } else if (tag == kTagString) {
        if (valueType == SQLITE_TEXT || valueType == SQLITE_BLOB) value = std::string(columnBytes(st, 2));
    } else {
        bad = fmt::format("unknown type tag {:?} for key {:?}", tag, columnBytes(st, 0));
        return std::nullopt;
    }
    if (!value) bad = fmt::format("key {:?} holds a value that is not a valid {}", columnBytes(st, 0), tag);
    return value;
}

PrefStore::Attach PrefStore::inspect(ValueMap& loaded, bool& needsSetup, std::string& why) {
    auto failed = [&](int rc) { return isDamage(rc) ? Attach::Damaged : Attach::Failed; };

    std::string check;
    int rc = eachRow(db_, "PRAGMA quick_check", why, [&](sqlite3_stmt* st) {
        check = columnBytes(st, 0);
        return false;
    });
    if (rc != SQLITE_OK) return failed(rc);
    if (check != "ok") {
        why = fmt::format("quick_check: {}", check);
        return Attach::Damaged;
    }

    int version = 0;
    rc = firstInt(db_, "PRAGMA user_version", why, version);
    if (rc != SQLITE_OK) return failed(rc);
    if (version > kSchemaVersion) {
        why = fmt::format("was written by a newer version (schema {}, this one knows {})", version, kSchemaVersion);
        return Attach::Refused;
    }

    std::vector<std::pair<std::string, int>> columns;  // name, position in the primary key
    rc = eachRow(db_, "PRAGMA table_info(prefs)", why, [&](sqlite3_stmt* st) {
        columns.emplace_back(columnBytes(st, 1), sqlite3_column_int(st, 5));
        return true;
    });
    if (rc != SQLITE_OK) return failed(rc);
    int objects = 0;
    rc = firstInt(db_, "SELECT count(*) FROM sqlite_master", why, objects);
    if (rc != SQLITE_OK) return failed(rc);

    if (columns.empty()) {
        // Only a database with nothing in it is a store still to be set up.
        if (version == 0 && objects == 0) {
            needsSetup = true;
            return Attach::Ok;
        }
        why = "no prefs table";
        return Attach::Damaged;
    }
    const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"type", 0}, {"value", 0}};
    if (columns != expected) {
        why = "the prefs table has other columns";
        return Attach::Damaged;
    }
    if (version < 0) {
        why = fmt::format("user_version {}", version);
        return Attach::Damaged;
    }
    needsSetup = version != kSchemaVersion;

    std::string bad;  // keys are quoted and escaped so that the log line stays one line
    rc = eachRow(db_, "SELECT key, type, value FROM prefs", why, [&](sqlite3_stmt* st) {
        std::optional<Value> value = rowValue(st, bad);
        if (!value) return false;
        loaded.insert_or_assign(std::string(columnBytes(st, 0)), Slot{std::move(*value)});
        return true;
    });
    if (rc != SQLITE_OK) return failed(rc);
    if (!bad.empty()) {
        why = bad;
        return Attach::Damaged;
    }
    return Attach::Ok;
}

bool PrefStore::prepareStatements(std::string& why) {
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } const statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        // Cheaper than an upsert clause, and the same for a table keyed on `key` alone.
        {&upsert_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"},
        {&remove_, "DELETE FROM prefs WHERE key = ?1"},
        {&clear_, "DELETE FROM prefs"},
    };
    std::string batch = "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?, ?, ?)";
    for (int i = 1; i < kBatchRows; ++i) batch += ", (?, ?, ?)";
    for (const auto& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) != SQLITE_OK) {
            why = fmt::format("{}: {}", s.sql, sqlite3_errmsg(db_));
            return false;
        }
    }
    if (sqlite3_prepare_v3(db_, batch.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &upsertBatch_, nullptr) != SQLITE_OK) {
        why = fmt::format("the batched upsert: {}", sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

void PrefStore::detach(bool checkpoint) {
    for (sqlite3_stmt** st : {&begin_, &commit_, &rollback_, &upsert_, &upsertBatch_, &remove_, &clear_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (!db_) return;
    if (!checkpoint) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
}

bool PrefStore::moveAside(const std::string& path, std::string& movedTo) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".corrupt-" + stamp;
    movedTo = base;
    for (int n = 1; pathTaken(movedTo); ++n) movedTo = fmt::format("{}-{}", base, n);

    // The sidecar files go along: a stale -wal left at PATH would be replayed into the fresh store.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ec;
        const std::string from = path + suffix;
        if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) continue;
        std::filesystem::rename(from, movedTo + suffix, ec);
        if (ec) {
            logf("prefs: {} is damaged but cannot be moved to {}: {}; saved state stays in memory only", from,
                 movedTo + suffix, ec.message());
            return false;
        }
    }
    return true;
}

void PrefStore::close() {
    if (!db_) return;
    if (!commit()) {
        logf("prefs: {} change(s) could not be saved to {} before closing it",
             pending_.size() + removed_.size() + (cleared_ ? 1 : 0), path_);
        forgetPending();
    }
    detach(true);
    path_.clear();
    lastFailure_.clear();
}

bool PrefStore::commit() {
    if (!dirty()) return true;
    if (!db_) return false;

    std::string err;
    auto run = [&](sqlite3_stmt* st) {
        int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) err = sqlite3_errmsg(db_);
        sqlite3_reset(st);
        return rc == SQLITE_DONE;
    };
    auto fail = [&] {
        if (!sqlite3_get_autocommit(db_)) {
            sqlite3_step(rollback_);
            sqlite3_reset(rollback_);
        }
        if (err != lastFailure_) logf("prefs: commit to {} failed, changes kept for the next try: {}", path_, err);
        lastFailure_ = err;
        return false;
    };
    auto bindText = [](sqlite3_stmt* st, int col, std::string_view s) {
        sqlite3_bind_text(st, col, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    };
    // Binds one row at parameters first..first+2 of `st`.
    auto bindRow = [&](sqlite3_stmt* st, int first, const std::string& key, const Value& v) {
        bindText(st, first, key);
        if (const int32_t* i = std::get_if<int32_t>(&v)) {
            bindText(st, first + 1, kTagInt);
            sqlite3_bind_int(st, first + 2, *i);
        } else if (const float* f = std::get_if<float>(&v)) {
            bindText(st, first + 1, kTagFloat);
            // A bound NaN would become NULL anyway; binding NULL ourselves keeps the rule visible.
            if (std::isnan(*f)) {
                sqlite3_bind_null(st, first + 2);
            } else {
                sqlite3_bind_double(st, first + 2, static_cast<double>(*f));
            }
        } else {
            bindText(st, first + 1, kTagString);
            bindText(st, first + 2, std::get<std::string>(v));
        }
    };

    if (!run(begin_)) return fail();
    if (cleared_ && !run(clear_)) return fail();
    // Upserts go out kBatchRows at a time; the rest one by one. Keys are distinct, so the order
    // of rows within the transaction does not matter.
    if (!cleared_) {
        for (const std::string& key : removed_) {
            bindText(remove_, 1, key);
            if (!run(remove_)) return fail();
        }
    }
    const std::vector<ValueMap::iterator>& rows = pending_;
    size_t done = 0;
    for (; rows.size() - done >= static_cast<size_t>(kBatchRows); done += kBatchRows) {
        for (int i = 0; i < kBatchRows; ++i)
            bindRow(upsertBatch_, 1 + 3 * i, rows[done + i]->first, rows[done + i]->second.value);
        if (!run(upsertBatch_)) return fail();
    }
    for (; done < rows.size(); ++done) {
        bindRow(upsert_, 1, rows[done]->first, rows[done]->second.value);
        if (!run(upsert_)) return fail();
    }
    if (!run(commit_)) return fail();
    forgetPending();
    if (!lastFailure_.empty()) {
        logf("prefs: commit to {} works again", path_);
        lastFailure_.clear();
    }
    return true;
}

void PrefStore::set(std::string_view key, Value v) {
    auto it = values_.lower_bound(key);
    if (it == values_.end() || it->first != key) {
        it = values_.emplace_hint(it, std::string(key), Slot{std::move(v)});
        if (!removed_.empty()) removed_.erase(it->first);
    } else {
        // Rewriting the same value every frame should not cost a transaction. While detached every
        // write is kept, since the file opened next may hold something else for the key.
        if (db_ && sameValue(it->second.value, v)) return;
        it->second.value = std::move(v);
    }
    if (!it->second.pending) {
        it->second.pending = true;
        pending_.push_back(it);
    }
}

void PrefStore::forgetPending() {
    for (auto it : pending_) it->second.pending = false;
    pending_.clear();
    removed_.clear();
    cleared_ = false;
}

void PrefStore::setInt(std::string_view key, int32_t v) { set(key, v); }
void PrefStore::setFloat(std::string_view key, float v) { set(key, v); }
void PrefStore::setString(std::string_view key, std::string_view v) { set(key, std::string(v)); }

void PrefStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second.pending) pending_.erase(std::find(pending_.begin(), pending_.end(), it));
        values_.erase(it);
    } else if (db_) {
        return;
    }
    removed_.emplace(key);
}

void PrefStore::deleteAll() {
    if (db_ && values_.empty() && pending_.empty() && removed_.empty()) return;
    values_.clear();
    pending_.clear();
    removed_.clear();
    cleared_ = true;
}

int32_t PrefStore::getInt(std::string_view key) const { return tryInt(key).value_or(0); }
float PrefStore::getFloat(std::string_view key) const { return tryFloat(key).value_or(0.0f); }
std::string PrefStore::getString(std::string_view key) const { return tryString(key).value_or(std::string()); }

std::optional<int32_t> PrefStore::tryInt(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const int32_t* v = std::get_if<int32_t>(&it->second.value)) return *v;
    return std::nullopt;
}

std::optional<float> PrefStore::tryFloat(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const float* v = std::get_if<float>(&it->second.value)) return *v;
    return std::nullopt;
}

std::optional<std::string> PrefStore::tryString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const std::string* v = std::get_if<std::string>(&it->second.value)) return *v;
    return std::nullopt;
}

PrefStore::Type PrefStore::typeOf(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return Type::None;
    switch (it->second.value.index()) {
        case 0: return Type::Int;
        case 1: return Type::Float;
        default: return Type::String;
    }
}

bool PrefStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::vector<std::string> PrefStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back(key);
    return out;
}

}  // namespace pb
