#pragma once
// Service threads never touch game state: they post actions here, and the main thread runs
// them early in the next frame, in the order posted.
#include <functional>
#include <mutex>
#include <vector>

namespace pb {

class Executor {
public:
    void post(std::function<void()> action) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(action));
    }
    // Runs what was posted before the call; actions posted while running wait for the next drain.
    int drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(queue_);
        }
        for (auto& a : batch) a();
        return static_cast<int>(batch.size());
    }
    size_t pending() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace pb
