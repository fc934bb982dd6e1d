/*
 * Keeps scheduled notifications in step in two places: the pending_ list, which answers queries,
 * and a SQLite table, which is read once in the constructor to refill that list and after that
 * only written. Scheduling, forgetting and cancelling change both. A hook on the engine's end of
 * frame calls deliverDue, which takes due entries out of both and shows them. The connection is
 * opened without SQLite's own mutex, so no two threads may use the object at once.
 */
#include "platform/device/LocalNotifications.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "platform/device/DesktopDevice.h"
#include "platform/device/DeviceDialogs.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace pb {

namespace {

// Uses the system clock because due times are stored and compared in a later run; a steady clock's
// start point would mean nothing there.
double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string column(sqlite3_stmt* st, int i) {
    // SQLite returns null for a NULL column, which becomes an empty string. The byte count is
    // asked for after the text, so it is the length of the converted text.
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, i))) : "";
}

}  // namespace

DesktopNotifications::DesktopNotifications(Engine* engine, const std::string& path, Clock clock)
    : engine_(engine),
      clock_(clock ? std::move(clock) : Clock(wallSeconds)),
      alive_(std::make_shared<DesktopNotifications*>(this)) {
    const std::string file = path.empty() ? ":memory:" : path;
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle: it carries the error text, so it is read before
        // the close, and it must be closed before db_ is reused.
        logf("notifications: cannot open {}: {}; keeping them in memory", file,
             db_ ? sqlite3_errmsg(db_) : "no memory");
        sqlite3_close(db_);
        db_ = nullptr;
        sqlite3_open(":memory:", &db_);
    }
    // Another connection may hold the file's lock; this waits up to 2 seconds for it instead of
    // failing at once.
    sqlite3_busy_timeout(db_, 2000);
    exec(
        "CREATE TABLE IF NOT EXISTS notifications(id INTEGER PRIMARY KEY, title TEXT NOT NULL, body TEXT NOT NULL, "
        "due REAL NOT NULL, sound TEXT NOT NULL, icon TEXT NOT NULL)");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id, title, body, due, sound, icon FROM notifications ORDER BY due, id", -1, &st,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            pending_.push_back({sqlite3_column_int(st, 0), column(st, 1), column(st, 2), sqlite3_column_double(st, 3),
                                column(st, 4), column(st, 5)});
    }
    sqlite3_finalize(st);
    if (engine) {
        // The hook stays in the engine's list after this object is gone, so it holds only a weak
        // pointer and does nothing once alive_ is reset.
        engine->hooks().endOfFrame.push_back([alive = std::weak_ptr<DesktopNotifications*>(alive_)] {
            if (auto self = alive.lock()) (*self)->deliverDue();
        });
    }
}

DesktopNotifications::~DesktopNotifications() {
    alive_.reset();
    sqlite3_close(db_);
}

bool DesktopNotifications::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    logf("notifications: {}", err ? err : "failed");
    sqlite3_free(err);
    return false;
}

// One above the highest pending id: with 3 and 7 pending the answer is 8, with none it is 1. An id
// can therefore come back after its notification was delivered or cancelled.
int DesktopNotifications::nextId() {
    int top = 0;
    for (const LocalNotification& n : pending_) top = std::max(top, n.id);
    return top + 1;
}

void DesktopNotifications::schedule(int id, const std::string& title, const std::string& text, double delaySeconds,
                                    const std::string& sound, const std::string& icon) {
    LocalNotification n{id, title, text, clock_() + delaySeconds, sound, icon};
    // Scheduling an id again replaces it. The id is the primary key, so the old row must go before
    // the INSERT.
    forget(id);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO notifications(id, title, body, due, sound, icon) VALUES(?,?,?,?,?,?)", -1,
                           &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(st, 1, n.id);
        sqlite3_bind_text(st, 2, n.title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, n.text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, n.due);
        sqlite3_bind_text(st, 5, n.sound.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 6, n.icon.c_str(), -1, SQLITE_TRANSIENT);
        // A row that fails to store is still added to pending_ below, so it can be delivered in
        // this run but does not outlive it.
        if (sqlite3_step(st) != SQLITE_DONE) logf("notifications: cannot store {}: {}", id, sqlite3_errmsg(db_));
    }
    sqlite3_finalize(st);
    pending_.push_back(std::move(n));
}

void DesktopNotifications::forget(int id) {
    std::erase_if(pending_, [id](const LocalNotification& n) { return n.id == id; });
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "DELETE FROM notifications WHERE id = ?", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(st, 1, id);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
}

void DesktopNotifications::cancelAll() {
    pending_.clear();
    exec("DELETE FROM notifications");
}

void DesktopNotifications::deliverDue() {
    if (pending_.empty()) return;
    const double now = clock_();
    // Collected first because forget erases from pending_, which would break a loop over it. With
    // now at 100, entries due at 90 and 100 go and one due at 130 stays.
    std::vector<LocalNotification> due;
    for (const LocalNotification& n : pending_)
        if (n.due <= now) due.push_back(n);
    for (const LocalNotification& n : due) {
        // Forgotten before it is shown, so that the next frame does not deliver it again.
        forget(n.id);
        logf("notification \"{}\": {}", printable(n.title), printable(n.text));
        if (engine_ && !engine_->config().headless)
            engine_->module<DeviceDialogs>().open({n.title, n.text, {"OK"}, nullptr});
    }
}

std::unique_ptr<LocalNotifications> LocalNotifications::makeDesktop(Engine& engine) {
    return std::make_unique<DesktopNotifications>(&engine, engine.prefs().path());
}

}  // namespace pb
