/*
 * Formats events as JSON lines on the caller's thread and appends them to a file on a background
 * thread. sendEvent queues a line under the mutex and wakes run(), which takes the whole queue in
 * one swap and writes it with the lock released. The counters sent_ and done_, guarded by the same
 * mutex, let flush() tell when the thread has caught up.
 */
#include "platform/analytics/AnalyticsFileWriter.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

namespace pb {

std::string analyticsLine(const std::string& name, double seconds) {
    // dump() escapes the name; replacement keeps a name that is not UTF-8 from throwing.
    return fmt::format("{{\"t\": {:.3f}, \"event\": {}}}", seconds,
                       nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

AnalyticsFileWriter::AnalyticsFileWriter(std::string path) : path_(std::move(path)) {
    thread_ = std::thread([this] { run(); });
}

AnalyticsFileWriter::~AnalyticsFileWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AnalyticsFileWriter::sendEvent(const std::string& name, double seconds) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(analyticsLine(name, seconds));
        ++sent_;
    }
    wake_.notify_one();
}

void AnalyticsFileWriter::flush() {
    std::unique_lock lock(mutex_);
    written_.wait(lock, [&] { return done_ == sent_; });
}

void AnalyticsFileWriter::run() {
    std::FILE* file = std::fopen(path_.c_str(), "a");
    if (!file) logf("analytics: cannot open {} for appending; events are not written", path_);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        std::vector<std::string> batch;
        batch.swap(queue_);
        lock.unlock();
        if (file) {
            for (const std::string& line : batch) {
                std::fputs(line.c_str(), file);
                std::fputc('\n', file);
            }
            std::fflush(file);
        }
        lock.lock();
        // Counts the batch even when the file did not open, so flush() still returns.
        done_ += batch.size();
        written_.notify_all();
        // Lines queued during the write get another round, so stopping drains the queue before the
        // thread ends.
        if (stop_ && queue_.empty()) break;
    }
    lock.unlock();
    if (file) std::fclose(file);
}

}  // namespace pb
