#pragma once
// Plain-line log: no levels, no format beyond the line text. Lines go to standard error and,
// when asked, to a file. The lines written so far are kept so that scripts can search them.
#include <fmt/format.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace pb {

class Log {
public:
    static Log& instance();

    void line(std::string_view text);

    template <typename... Args>
    void linef(fmt::format_string<Args...> f, Args&&... args) {
        line(fmt::format(f, std::forward<Args>(args)...));
    }

    // Opens (appends to) a log file beside standard error. Returns false when it cannot be opened.
    bool openFile(const std::string& path);
    void closeFile();
    void setEcho(bool toStderr);
    bool echo() const { return echo_; }

    // Everything logged since the last clear, one line per '\n'.
    std::string history() const;
    bool contains(std::string_view needle) const;
    void clearHistory();

private:
    Log() = default;
    mutable std::mutex mutex_;
    std::string history_;
    std::FILE* file_ = nullptr;
    bool echo_ = true;
};

inline void logLine(std::string_view text) { Log::instance().line(text); }

template <typename... Args>
void logf(fmt::format_string<Args...> f, Args&&... args) {
    Log::instance().line(fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace pb
