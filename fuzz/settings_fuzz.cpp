// The settings reader on arbitrary settings.toml text. The reader takes a path, so the text is
// handed over through an in-memory file.
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = [] {
        pb::Log::instance().setEcho(false);
        return memfd_create("settings.toml", 0);
    }();
    if (fd < 0) __builtin_trap();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) __builtin_trap();

    pb::Settings settings;
    settings.set("kept", "1");
    std::string error;
    if (!settings.loadFile("/proc/self/fd/" + std::to_string(fd), error)) {
        // A refused file says why and changes nothing.
        if (error.empty() || settings.all().size() != 1) __builtin_trap();
    }
    pb::Log::instance().clearHistory();
    return 0;
}
