#pragma once
// Fetching a text or a picture from an address. The desktop one uses libcurl (loaded at its first
// transfer, so that a run that fetches nothing binds none of it) on a thread per
// request and hands the result to the main thread (the engine's executor); a failure hands over
// nothing (nullopt, null). Only http and https are fetched, redirects included; a body beyond
// `fetch.max_bytes` (default 2 MiB) or a transfer beyond `fetch.timeout_ms` (default 10000) fails.
// Pictures are PNG, decoded by libpng after their size is checked (at most 4096 x 4096).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pb {

class Engine;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width x height x 4
};

// Null for anything but a sound PNG within the size limit.
std::shared_ptr<const Picture> decodePng(std::string_view bytes);

class Fetcher {
public:
    using TextDone = std::function<void(std::optional<std::string>)>;
    using PictureDone = std::function<void(std::shared_ptr<const Picture>)>;
    virtual ~Fetcher() = default;
    virtual void fetchText(const std::string& url, TextDone done) = 0;
    virtual void fetchPicture(const std::string& url, PictureDone done) = 0;
    static std::unique_ptr<Fetcher> makeDesktop(Engine& engine);
};

struct FetchLimits {
    size_t maxBytes = 2u << 20;
    long timeoutMs = 10000;
};

class CurlFetcher : public Fetcher {
public:
    CurlFetcher(Engine& engine, FetchLimits limits);
    ~CurlFetcher() override;  // stops and joins every transfer
    void fetchText(const std::string& url, TextDone done) override;
    void fetchPicture(const std::string& url, PictureDone done) override;

    // The body, or nullopt (with a log line saying why). Runs on the calling thread.
    std::optional<std::string> get(const std::string& url) const;

private:
    void spawn(std::function<void()> work);

    Engine& engine_;
    FetchLimits limits_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

}  // namespace pb
