/*
 * Obtains the window from one factory function, either linked into the binary or looked up in a
 * shared library. makeGameWindow() tries the candidate paths in order and skips missing files, but
 * a file that exists and fails to load, or lacks the entry point, ends the search with an error.
 */
#include "app/FrontLoader.h"

#include "app/CommandLine.h"
#include "engine/core/Log.h"

#include <dlfcn.h>

#include <filesystem>

// Resolved when the front end is linked into this binary, null otherwise.
extern "C" pb::front::GameWindow* pawbrook_make_game_window(pb::Engine& engine) __attribute__((weak));

namespace pb::app {

namespace fs = std::filesystem;

std::vector<std::string> frontModuleCandidates(const std::string& exeDir) {
    if (exeDir.empty()) return {kFrontModule};  // the loader's own search path
    return {(fs::path(exeDir) / kFrontModule).string(),
            (fs::path(exeDir) / ".." / "lib" / "pawbrook" / kFrontModule).lexically_normal().string()};
}

std::unique_ptr<front::GameWindow> makeGameWindow(Engine& engine, std::string& error) {
    // The weak symbol's address is null when nothing defines it, so it must be tested before the
    // call.
    if (pawbrook_make_game_window) return std::unique_ptr<front::GameWindow>(pawbrook_make_game_window(engine));
    using Make = front::GameWindow* (*)(Engine&);
    std::string tried;
    for (const std::string& path : frontModuleCandidates(executableDir(nullptr))) {
        std::error_code ec;
        // A bare file name has no slash and skips this test, since dlopen() searches the library
        // folders for it.
        if (path.find('/') != std::string::npos && !fs::is_regular_file(path, ec)) {
            tried += (tried.empty() ? "" : ", ") + path;
            continue;
        }
        // Kept loaded for the rest of the process: the window's libraries register exit handlers.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            error = std::string("cannot load the window's library: ") + dlerror();
            return nullptr;
        }
        auto make = reinterpret_cast<Make>(dlsym(module, PAWBROOK_FRONT_ENTRY));
        if (!make) {
            error = path + " is not the window's library (no " PAWBROOK_FRONT_ENTRY ")";
            return nullptr;
        }
        logf("window library {}", path);
        return std::unique_ptr<front::GameWindow>(make(engine));
    }
    error = "the window's library " + std::string(kFrontModule) + " is missing (looked for " + tried + ")";
    return nullptr;
}

}  // namespace pb::app
