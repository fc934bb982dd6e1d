#pragma once
// The native plugin's local notifications. The desktop one keeps them with their due time in the
// saved-state database (its own table, "notifications", over a second connection to the same
// file; in memory when the store has no file), so that they outlive the run, and delivers each
// once it is due while the game runs: a log line, and a dialog in a window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace pb {

class Engine;

struct LocalNotification {
    int id = 0;
    std::string title;
    std::string text;
    double due = 0;  // seconds since the epoch
    std::string sound;
    std::string icon;
    bool operator==(const LocalNotification&) const = default;
};

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    virtual int nextId() = 0;
    // Due `delaySeconds` from now.
    virtual void schedule(int id, const std::string& title, const std::string& text, double delaySeconds,
                          const std::string& sound, const std::string& icon) = 0;
    virtual void cancelAll() = 0;
    virtual std::vector<LocalNotification> pending() const = 0;
    static std::unique_ptr<LocalNotifications> makeDesktop(Engine& engine);
};

class DesktopNotifications : public LocalNotifications {
public:
    using Clock = std::function<double()>;
    // `path` "" keeps them in memory. The clock defaults to the wall clock.
    DesktopNotifications(Engine* engine, const std::string& path, Clock clock = {});
    ~DesktopNotifications() override;

    int nextId() override;
    void schedule(int id, const std::string& title, const std::string& text, double delaySeconds,
                  const std::string& sound, const std::string& icon) override;
    void cancelAll() override;
    std::vector<LocalNotification> pending() const override { return pending_; }

    // Delivers and forgets every notification that is due; the engine's end of frame calls it.
    void deliverDue();

private:
    bool exec(const char* sql);
    void forget(int id);

    Engine* engine_;
    sqlite3* db_ = nullptr;
    Clock clock_;
    std::vector<LocalNotification> pending_;
    std::shared_ptr<DesktopNotifications*> alive_;  // the frame hook's way back, cleared on destruction
};

}  // namespace pb
