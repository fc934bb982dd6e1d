/*
 * Queues screenshot paths, settling where each one goes when it is requested rather than when the
 * queue is drained.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/prefs/PrefStore.h"

#include <filesystem>

namespace pb {

void ScreenCapture::request(const std::string& path) {
    if (!path.empty()) pending_.push_back(resolve(path));
}

std::vector<std::string> ScreenCapture::take() {
    std::vector<std::string> out;
    out.swap(pending_);
    return out;
}

std::string ScreenCapture::resolve(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_absolute()) return p.lexically_normal().string();
    std::filesystem::path folder = std::filesystem::path(PrefStore::defaultPath()).parent_path();
    // Normalising first folds inner dots, so `a/../b.png` becomes `b.png` and is kept, and only
    // leading `..` parts are left for the test below.
    std::filesystem::path inside = p.lexically_normal();
    // "../x" would leave the folder: only its file name is kept.
    if (!inside.empty() && *inside.begin() == "..") inside = inside.filename();
    if (folder.empty()) return inside.string();
    return (folder / inside).lexically_normal().string();
}

}  // namespace pb
