#pragma once
// Appends each event as one JSON line, {"t": seconds, "event": name}, to a file. A background
// thread does the writing, so sending never waits on the disk; what was sent is on disk once
// the writer is gone (or flush() returned).
#include "platform/analytics/Analytics.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pb {

// One event's line, without the newline.
std::string analyticsLine(const std::string& name, double seconds);

class AnalyticsFileWriter : public Analytics {
public:
    explicit AnalyticsFileWriter(std::string path);
    ~AnalyticsFileWriter() override;
    void sendEvent(const std::string& name, double seconds) override;
    // Waits until every line sent so far is written.
    void flush();

private:
    void run();

    const std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_, written_;
    std::vector<std::string> queue_;
    size_t sent_ = 0, done_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace pb
