#pragma once
// Saved state: a flat map of typed values by string key, kept in memory and persisted to one
// SQLite file. Writes change memory at once; commit() makes everything written since the last
// commit durable in one transaction. Not thread-safe: the engine uses it from the main thread.
//
// On-disk format (user_version 1), a single table:
//   CREATE TABLE prefs(key TEXT NOT NULL PRIMARY KEY, type TEXT NOT NULL, value) WITHOUT ROWID
//   type 'int'    value INTEGER in the int32 range
//   type 'float'  value REAL (the float widened to double, exact), or NULL for NaN
//   type 'string' value TEXT, bytes as given
// Keys and strings are kept byte for byte, embedded NUL bytes and invalid UTF-8 included.
// `value` has no declared type so SQLite never converts what is bound to it. A row with any
// other tag is treated as damage, so a new value type must come with a new user_version.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pb {

class PrefStore {
public:
    enum class Type { None, Int, Float, String };

    PrefStore();
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Loads the store at `path`, creating it (and its parent directories) when missing. A damaged
    // file is renamed to PATH.corrupt-YYYYMMDD-HHMMSS[-N] (local time; its -wal/-shm go along) and a
    // fresh store begins; an empty file counts as a new store, not damage. A store written
    // by a newer schema is left alone. Writes made while in memory only are kept as pending
    // writes on top of what was loaded. Returns false, staying in memory only, when no store can
    // be had; the reason is logged.
    bool open(const std::string& path);
    // Commits, then detaches from the file; changes that still cannot be committed are logged and
    // dropped. The values stay readable and writable in memory.
    void close();
    const std::string& path() const { return path_; }
    static std::string defaultPath();
    // The folder of the user's data that defaultPath() sits in; empty when there is no home.
    static std::string userFolder();

    int32_t getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    std::string getString(std::string_view key) const;
    std::optional<int32_t> tryInt(std::string_view key) const;
    std::optional<float> tryFloat(std::string_view key) const;
    std::optional<std::string> tryString(std::string_view key) const;
    Type typeOf(std::string_view key) const;
    bool hasKey(std::string_view key) const;
    std::vector<std::string> keys() const;

    void setInt(std::string_view key, int32_t v);
    void setFloat(std::string_view key, float v);
    void setString(std::string_view key, std::string_view v);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Rewriting the value a key already holds (bit for bit, for floats) leaves nothing to commit.
    bool dirty() const { return cleared_ || !pending_.empty() || !removed_.empty(); }
    // Writes the pending changes in one transaction. True when nothing is left pending. On
    // failure the transaction is rolled back and the changes stay pending for the next call. A
    // failure is logged once, and again only when its reason changes (a full disk fails every
    // frame); the first commit that succeeds after one says so. In memory only there is nowhere
    // to write: false, silently, changes kept.
    bool commit();

private:
    using Value = std::variant<int32_t, float, std::string>;
    struct Slot {
        Value value;
        bool pending = false;  // written since the last commit: listed in pending_
    };
    using ValueMap = std::map<std::string, Slot, std::less<>>;
    enum class Attach { Ok, Damaged, Refused, Failed };

    void set(std::string_view key, Value v);
    void forgetPending();
    Attach attach(const std::string& path, ValueMap& loaded, std::string& why);
    Attach inspect(ValueMap& loaded, bool& needsSetup, std::string& why);
    static std::optional<Value> rowValue(sqlite3_stmt* st, std::string& bad);
    bool prepareStatements(std::string& why);
    void detach(bool checkpoint);
    bool moveAside(const std::string& path, std::string& movedTo);

    ValueMap values_;
    // Since the last commit: the entries written, in the order first written (a flag on the entry
    // keeps each listed once, so a busy frame costs no allocation per key), and the keys deleted.
    std::vector<ValueMap::iterator> pending_;
    std::set<std::string, std::less<>> removed_;
    bool cleared_ = false;     // deleteAll() since the last commit: one DELETE before the upserts
    std::string lastFailure_;  // reason of the last failed commit, until one succeeds

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* upsertBatch_ = nullptr;  // kBatchRows rows at once
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
};

}  // namespace pb
