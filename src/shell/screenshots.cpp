/*
 * Polls two keys each update and turns one of them into numbered image captures.
 */
#include "shell/screenshots.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "platform/device/Device.h"

#include <filesystem>

namespace pb {

PB_REGISTER(screenshots);

void screenshots::reflect(TypeBuilder<screenshots>& t) { t.field("counter", &screenshots::counter); }

std::string screenshots::pathFor(int n) {
    namespace fs = std::filesystem;
    // The folder sits beside the preference file, so it moves with the store's default path.
    fs::path dir = fs::path(PrefStore::defaultPath()).parent_path() / "screenshots";
    return (dir / ("screen" + std::to_string(n) + ".png")).string();
}

void screenshots::update() {
    Input& in = engine().module<Input>();
    if (in.held(Key::Space)) logLine("space");
    if (in.pressed(Key::G)) {
        logLine("aa");
        // Counting up first makes screen1.png the first file when the counter starts at 0.
        ++counter;
        std::string path = pathFor(counter);
        std::error_code ec;
        // The error code overload reports failure without throwing, and the capture is attempted
        // either way.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        device(engine()).captureScreenshot(path);
    }
}

}  // namespace pb
