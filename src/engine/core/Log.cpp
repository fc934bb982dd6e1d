/*
 * Sends each line to the kept history, standard error and an optional file under one mutex, so
 * lines from several threads stay whole and in the same order in each.
 */
#include "engine/core/Log.h"

namespace pb {

namespace {
// Past this the oldest half of the kept history is dropped; the file and stderr keep everything.
constexpr size_t kHistoryLimit = 64u << 20;
}

Log& Log::instance() {
    static Log log;
    return log;
}

void Log::line(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (history_.size() + text.size() > kHistoryLimit) {
        // Cutting just after a newline keeps whole lines. A history that is not empty ends in a
        // newline, so npos means there was nothing to cut.
        size_t cut = history_.find('\n', history_.size() / 2);
        history_.erase(0, cut == std::string::npos ? history_.size() : cut + 1);
    }
    history_.append(text);
    history_.push_back('\n');
    if (echo_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (file_) {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fputc('\n', file_);
        // Flushed per line so that the file is up to date if the process dies.
        std::fflush(file_);
    }
}

bool Log::openFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    // The old file is closed first, so a failed open leaves no log file at all.
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "a");
    return file_ != nullptr;
}

void Log::closeFile() {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Log::setEcho(bool toStderr) {
    std::lock_guard lock(mutex_);
    echo_ = toStderr;
}

std::string Log::history() const {
    std::lock_guard lock(mutex_);
    return history_;
}

bool Log::contains(std::string_view needle) const {
    std::lock_guard lock(mutex_);
    return history_.find(needle) != std::string::npos;
}

void Log::clearHistory() {
    std::lock_guard lock(mutex_);
    history_.clear();
}

}  // namespace pb
