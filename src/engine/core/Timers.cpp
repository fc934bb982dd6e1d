/*
 * Keeps delayed and repeating calls in a heap ordered by due time, with the details of each timer
 * in a reusable slot. Scheduling fills a slot, pushes a heap entry that points to it and links the
 * slot into its owner's list. Cancelling walks that list and releases slots but leaves their heap
 * entries behind. The firing pass drops such an entry when it surfaces, because its generation no
 * longer matches the slot's.
 */
#include "engine/core/Timers.h"

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

#include <algorithm>

namespace pb {

void TimerQueue::schedule(Component& owner, const OpInfo& op, double due, double rate) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[slot];
    s.owner = &owner;
    s.op = &op;
    s.rate = rate;
    s.seq = nextSeq_++;
    s.live = true;
    ++live_;
    heap_.push_back({due, s.seq, slot, s.gen});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
    // The new slot becomes the head of the owner's list, so the old head must link back to it and
    // the map must point at it.
    auto [it, fresh] = byOwner_.try_emplace(&owner, slot);
    s.prevOwned = kNone;
    s.nextOwned = fresh ? kNone : it->second;
    if (!fresh) {
        slots_[it->second].prevOwned = slot;
        it->second = slot;
    }
}

void TimerQueue::release(uint32_t slot) {
    Slot& s = slots_[slot];
    if (!s.live) return;
    if (s.nextOwned != kNone) slots_[s.nextOwned].prevOwned = s.prevOwned;
    if (s.prevOwned != kNone) {
        slots_[s.prevOwned].nextOwned = s.nextOwned;
    } else if (s.nextOwned != kNone) {
        byOwner_[s.owner] = s.nextOwned;
    } else {
        byOwner_.erase(s.owner);
    }
    s.prevOwned = s.nextOwned = kNone;
    s.live = false;
    s.owner = nullptr;
    // Makes heap entries for the old timer stale even after the slot is reused: an entry with gen
    // 0 does not match a slot at gen 1.
    ++s.gen;
    free_.push_back(slot);
    --live_;
}

void TimerQueue::cancel(const Component& owner, std::string_view op) {
    auto it = byOwner_.find(&owner);
    if (it == byOwner_.end()) return;
    for (uint32_t s = it->second; s != kNone;) {
        // Read before release(), which resets the link and would end the walk early.
        uint32_t next = slots_[s].nextOwned;
        if (slots_[s].op->name == op) release(s);
        s = next;
    }
}

void TimerQueue::cancelAll(const Component& owner) {
    auto it = byOwner_.find(&owner);
    if (it == byOwner_.end()) return;
    for (uint32_t s = it->second; s != kNone;) {
        uint32_t next = slots_[s].nextOwned;
        release(s);
        s = next;
    }
}

bool TimerQueue::has(const Component& owner, std::string_view op) const {
    auto it = byOwner_.find(&owner);
    if (it == byOwner_.end()) return false;
    for (uint32_t s = it->second; s != kNone; s = slots_[s].nextOwned)
        if (slots_[s].op->name == op) return true;
    return false;
}

bool TimerQueue::hasAny(const Component& owner) const { return byOwner_.count(&owner) != 0; }

void TimerQueue::fire(double now) {
    // Timers scheduled by the calls below get this number or a higher one; a repeating timer keeps
    // its old number and stays under the limit.
    const uint64_t limit = nextSeq_;
    // Entries of timers scheduled during this pass wait for the next frame.
    std::vector<Entry> later;
    while (!heap_.empty() && heap_.front().due <= now) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        Entry e = heap_.back();
        heap_.pop_back();
        Slot& s = slots_[e.slot];
        if (!s.live || s.gen != e.gen) continue;
        if (e.seq >= limit) {
            later.push_back(e);
            continue;
        }
        Component* owner = s.owner;
        const OpInfo* op = s.op;
        if (s.rate < 0) {
            release(e.slot);
        } else {
            // A positive rate counts from the due time, not from now, so late frames do not shift
            // the rhythm: due 1.0, rate 0.5, fired at 1.2 gives 1.5.
            double next = s.rate > 0 ? e.due + s.rate : now + 1e-9;
            heap_.push_back({next, e.seq, e.slot, e.gen});
            std::push_heap(heap_.begin(), heap_.end(), Later{});
        }
        // Runs last, with owner and op copied out, because scheduling from inside the call can
        // reallocate slots_ and leave `s` dangling.
        op->call(*owner, Value());
    }
    for (auto& e : later) {
        heap_.push_back(e);
        std::push_heap(heap_.begin(), heap_.end(), Later{});
    }
}

}  // namespace pb
