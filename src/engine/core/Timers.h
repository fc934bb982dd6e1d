#pragma once
// Delayed and repeating invocations of a component's operation by name, in game time.
// Timers due in the same frame run in due-time order, then in scheduling order.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pb {

class Component;
struct OpInfo;

class TimerQueue {
public:
    // rate < 0: once. rate >= 0: repeating, at most once per frame when rate is 0.
    void schedule(Component& owner, const OpInfo& op, double due, double rate);
    void cancel(const Component& owner, std::string_view op);
    void cancelAll(const Component& owner);
    bool has(const Component& owner, std::string_view op) const;
    bool hasAny(const Component& owner) const;
    size_t pending() const { return live_; }

    // Runs every timer due at `now` that was scheduled before this call began.
    void fire(double now);

private:
    struct Entry {
        double due;
        uint64_t seq;
        uint32_t slot;
        uint32_t gen;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
    };
    struct Slot {
        Component* owner = nullptr;
        const OpInfo* op = nullptr;
        double rate = -1;
        uint64_t seq = 0;
        uint32_t gen = 0;
        bool live = false;
        // The owner's timers form a list through their slots, so cancelling one is O(1).
        uint32_t prevOwned = kNone;
        uint32_t nextOwned = kNone;
    };
    static constexpr uint32_t kNone = 0xffffffffu;

    void release(uint32_t slot);

    std::vector<Entry> heap_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::unordered_map<const Component*, uint32_t> byOwner_;  // owner -> first slot
    uint64_t nextSeq_ = 1;
    size_t live_ = 0;
};

}  // namespace pb
