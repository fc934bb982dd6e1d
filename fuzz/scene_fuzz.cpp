// The scene reader on arbitrary bytes. The input is a scene file, optionally followed by prefab
// files, each after a line "--- NAME" (NAME of letters, digits and '_'), so that the fuzzer can
// build prefab chains and cycles as well as deep trees.
#include "engine/core/Log.h"
#include "engine/scene/PrefabLibrary.h"
#include "engine/scene/SceneFile.h"

#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Kept for the whole run (never destroyed), so that the exit handler can still remove it.
const fs::path& prefabFolder() {
    static const fs::path* folder = [] {
        auto* p = new fs::path(fs::temp_directory_path() / ("pawbrook-scene-fuzz-" + std::to_string(getpid())));
        fs::create_directories(*p);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(prefabFolder(), ec);
        });
        return p;
    }();
    return *folder;
}

bool isPrefabName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Writes each "--- NAME" section as NAME.json and returns the scene text before the first one.
std::string_view splitPrefabs(std::string_view input) {
    constexpr std::string_view marker = "\n--- ";
    size_t end = input.find(marker);
    std::string_view scene = input.substr(0, end);
    while (end != std::string_view::npos) {
        size_t nameAt = end + marker.size();
        size_t eol = input.find('\n', nameAt);
        if (eol == std::string_view::npos) break;
        std::string_view name = input.substr(nameAt, eol - nameAt);
        size_t next = input.find(marker, eol);
        std::string_view body = input.substr(eol + 1, next == std::string_view::npos ? next : next - eol - 1);
        if (isPrefabName(name)) std::ofstream(prefabFolder() / (std::string(name) + ".json"), std::ios::binary) << body;
        end = next;
    }
    return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        pb::Log::instance().setEcho(false);
        return true;
    }();
    (void)quiet;

    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(prefabFolder(), ec)) fs::remove(entry.path(), ec);
    std::string_view scene = splitPrefabs({reinterpret_cast<const char*>(data), size});

    pb::PrefabLibrary prefabs(prefabFolder().string());
    std::string error;
    auto desc = pb::parseSceneText(scene, "fuzz.json", prefabs, error);
    // A refused file always says why.
    if (!desc && error.empty()) __builtin_trap();
    pb::Log::instance().clearHistory();
    return 0;
}
