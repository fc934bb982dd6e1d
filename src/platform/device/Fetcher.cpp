/*
 * Downloads text and PNG pictures over http and https, one worker thread per request. Each worker
 * runs get(), which performs a blocking libcurl transfer bounded in size and time, and for
 * pictures decodes the result on the same thread. The outcome is then posted to the engine's
 * executor, which runs the caller's callback. The flag stopping_ is shared by all of this: once it
 * is set, no thread is started, running transfers abort and finished ones post nothing.
 */
#include "platform/device/Fetcher.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "platform/device/DesktopDevice.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <png.h>

#include <cstring>

namespace pb {

namespace {

constexpr int kMaxSide = 4096;

// libcurl, loaded at the first transfer: a run that fetches nothing (every headless one without
// an address to fetch) binds neither it nor the TLS libraries behind it.
struct Curl {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    bool usable = false;
};

template <typename F>
bool bind(void* library, F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

// Null (with a log line, once) when libcurl cannot be loaded.
const Curl* loadCurl() {
    // Initialisation of a static local runs once even when several workers arrive together; the
    // others wait for it, so the global init is not repeated.
    static const Curl loaded = [] {
        Curl c;
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);  // kept for the process
        if (!library) {
            logf("fetch: cannot load libcurl: {}", dlerror());
            return c;
        }
        // The chain stops at the first missing symbol, so global_init is called only after all six
        // are bound.
        c.usable =
            bind(library, c.global_init, "curl_global_init") && bind(library, c.easy_init, "curl_easy_init") &&
            bind(library, c.easy_setopt, "curl_easy_setopt") && bind(library, c.easy_perform, "curl_easy_perform") &&
            bind(library, c.easy_cleanup, "curl_easy_cleanup") &&
            bind(library, c.easy_strerror, "curl_easy_strerror") && c.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!c.usable) logf("fetch: libcurl lacks what a transfer needs");
        return c;
    }();
    return loaded.usable ? &loaded : nullptr;
}

struct Transfer {
    std::string body;
    size_t cap = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

// Appends a chunk unless it would pass the cap. With a cap of 100 and 90 bytes held, 10 more are
// taken and 11 end the transfer; `tooLarge` lets get() name that cause instead of a plain write
// error.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t.body.size() + n > t.cap) {
        t.tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t.body.append(data, n);
    return n;
}

// A non-zero result makes libcurl abort, which is how a transfer in progress notices the
// destructor.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

}  // namespace

std::shared_ptr<const Picture> decodePng(std::string_view bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
    // Checked from the header before any pixels are allocated. A side of exactly 4096 passes, so
    // the buffer is at most 4096 x 4096 x 4 = 67108864 bytes.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return nullptr;
    }
    // Set before PNG_IMAGE_SIZE is used, since the size follows from the format; RGBA takes four
    // bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    auto picture = std::make_shared<Picture>();
    picture->width = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    picture->rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture->rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return picture;
}

CurlFetcher::CurlFetcher(Engine& engine, FetchLimits limits) : engine_(engine), limits_(limits) {}

CurlFetcher::~CurlFetcher() {
    // Set before the lock is taken: a spawn() that gets the mutex later sees the flag and adds no
    // thread that would miss the join. Joining happens outside the lock, and the workers use
    // `this`, so they must end before the members go.
    stopping_ = true;
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(threads_);
    }
    for (std::thread& t : threads) t.join();
}

std::optional<std::string> CurlFetcher::get(const std::string& url) const {
    if (!isDesktopLink(url)) {
        logf("fetch refused {}: only http and https", printable(url));
        return std::nullopt;
    }
    const Curl* lib = loadCurl();
    if (!lib) return std::nullopt;
    CURL* curl = lib->easy_init();
    if (!curl) return std::nullopt;
    Transfer t;
    t.cap = limits_.maxBytes;
    t.stopping = &stopping_;
    lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Up to three redirects are followed, with their own protocol list so that they are held to
    // http and https as well.
    lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits_.timeoutMs);
    // Transfers run on worker threads, where libcurl's signal-based timeouts must not be used.
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Turns an HTTP status of 400 or above into a failure, so an error page is not returned as the
    // body.
    lib->easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Catches a size the server announces up front; onBody enforces the same limit on the bytes
    // that really arrive.
    lib->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBytes));
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    lib->easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib->easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Progress calls are off by default, and without them onProgress would not run.
    lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    CURLcode rc = lib->easy_perform(curl);
    lib->easy_cleanup(curl);
    if (rc != CURLE_OK) {
        logf("fetch failed {}: {}", printable(url), t.tooLarge ? "larger than the limit" : lib->easy_strerror(rc));
        return std::nullopt;
    }
    return std::move(t.body);
}

void CurlFetcher::spawn(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    threads_.emplace_back(std::move(work));
}

// `done` gets nullopt when the fetch fails, and is not called at all when the fetcher is already
// stopping by the time the transfer ends.
void CurlFetcher::fetchText(const std::string& url, TextDone done) {
    spawn([this, url, done = std::move(done)]() mutable {
        std::optional<std::string> body = get(url);
        if (stopping_) return;
        engine_.executor().post([done = std::move(done), body = std::move(body)]() mutable { done(std::move(body)); });
    });
}

void CurlFetcher::fetchPicture(const std::string& url, PictureDone done) {
    spawn([this, url, done = std::move(done)]() mutable {
        std::optional<std::string> body = get(url);
        // Null stands for both a failed download and bytes that do not decode; only the second is
        // logged here, as get() logs failed transfers itself.
        std::shared_ptr<const Picture> picture = body ? decodePng(*body) : nullptr;
        if (body && !picture) logf("fetch {}: not a PNG picture within {} x {}", printable(url), kMaxSide, kMaxSide);
        if (stopping_) return;
        engine_.executor().post([done = std::move(done), picture = std::move(picture)] { done(picture); });
    });
}

std::unique_ptr<Fetcher> Fetcher::makeDesktop(Engine& engine) {
    FetchLimits limits;
    Settings& s = engine.settings();
    // The defaults come from FetchLimits, and a setting of zero or below leaves them in force.
    int maxBytes = s.getInt("fetch.max_bytes", static_cast<int>(limits.maxBytes));
    int timeout = s.getInt("fetch.timeout_ms", static_cast<int>(limits.timeoutMs));
    if (maxBytes > 0) limits.maxBytes = static_cast<size_t>(maxBytes);
    if (timeout > 0) limits.timeoutMs = timeout;
    return std::make_unique<CurlFetcher>(engine, limits);
}

}  // namespace pb
