/*
 * Keeps a material's texture names, the main slot in a field of its own and the others in a map.
 * setTexture() erases a slot rather than store an empty name, so textures() can copy the map
 * without filtering it.
 */
#include "engine/render/Material.h"

namespace pb {

void Material::setTexture(std::string_view slot, std::string texture) {
    if (slot == kMainSlot) {
        mainTexture = std::move(texture);
        return;
    }
    if (texture.empty()) {
        if (auto it = slots_.find(slot); it != slots_.end()) slots_.erase(it);
        return;
    }
    slots_[std::string(slot)] = std::move(texture);
}

std::string Material::getTexture(std::string_view slot) const {
    if (slot == kMainSlot) return mainTexture;
    auto it = slots_.find(slot);
    return it == slots_.end() ? std::string() : it->second;
}

std::map<std::string, std::string, std::less<>> Material::textures() const {
    auto all = slots_;
    if (!mainTexture.empty()) all[kMainSlot] = mainTexture;
    return all;
}

}  // namespace pb
