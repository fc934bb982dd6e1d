/*
 * Works out which material a renderer draws with and caches its world matrix. resolve() fills
 * current_ from the asset that `material` names, or from the component's own colour and texture
 * when that field is empty, and the material getters go through it. instanceMaterial() swaps in a
 * private copy, and while that is held resolve() no longer follows the fields. The caches are
 * filled from const methods, on demand.
 */
#include "engine/render/Renderer.h"

#include "engine/core/DataReader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderAssets.h"

#include <glm/gtc/matrix_transform.hpp>

namespace pb {

PB_REGISTER(Renderer);

void Renderer::reflect(TypeBuilder<Renderer>& t) {
    t.field("enabled", &Renderer::visible)
        .field("material", &Renderer::material)
        .field("color", &Renderer::color)
        .field("mainTexture", &Renderer::mainTexture)
        .op("setMaterial", [](Renderer& r, const std::string& name) { r.material = name; })
        .op("setMainTexture", [](Renderer& r, const std::string& name) { r.instanceMaterial().mainTexture = name; });
}

std::string Renderer::validateLoaded() const {
    RenderAssets& assets = engine().module<RenderAssets>();
    // error() also loads the catalogue. If the file could not be read, an unknown name is reported
    // with that cause.
    const std::string& bad = assets.error();
    if (!material.empty()) {
        if (!isAssetName(material)) return "material \"" + material + "\" is not a plain asset name";
        if (!assets.material(material))
            return "unknown material \"" + material + "\"" +
                   (bad.empty() ? " (not in textures.json)" : " (" + bad + ")");
    }
    if (!mainTexture.empty()) {
        if (!isAssetName(mainTexture)) return "texture \"" + mainTexture + "\" is not a plain asset name";
        if (!assets.texture(mainTexture))
            return "unknown texture \"" + mainTexture + "\"" +
                   (bad.empty() ? " (not in textures.json)" : " (" + bad + ")");
    }
    return {};
}

void Renderer::resolve() const {
    // A renderer with its own copy keeps it; otherwise follow the `material` field.
    if (instanced_) return;
    if (material.empty()) {
        // The own material follows the fields until code takes it with instanceMaterial().
        if (!resolved_ || !resolvedName_.empty() || !current_) current_ = std::make_shared<Material>();
        resolved_ = true;
        resolvedName_.clear();
        current_->name = name();
        current_->color = color;
        current_->mainTexture = mainTexture;
        return;
    }
    // The lookup runs once for each change of name. A failed one is remembered too, so an unknown
    // name is logged once and not at every draw.
    if (resolved_ && resolvedName_ == material) return;
    resolved_ = true;
    resolvedName_ = material;
    current_ = engine().module<RenderAssets>().material(material);
    if (!current_) logf("renderer {}: unknown material \"{}\"", gameObject()->path(), material);
}

const glm::mat4& Renderer::worldMatrix() const {
    // The clock is read before the transform, so worldAt_ is never later than the state the matrix
    // was built from. A matrix built at 7 is reused while the transform's stamp is 5 and rebuilt
    // once it is 8.
    const uint64_t now = Transform::changeClock();
    const Transform& t = transform();
    if (worldKnown_ && t.changeStamp() <= worldAt_) return world_;
    // The product applies from the right: scale first, then rotation, then translation.
    world_ = glm::scale(glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()), t.lossyScale());
    worldAt_ = now;
    worldKnown_ = true;
    return world_;
}

const Color& Renderer::drawColor() const {
    // With neither a name nor a private copy the field answers directly, and no Material has to be
    // made. The field is also the fallback when the name is unknown.
    if (instanced_ || !material.empty()) {
        resolve();
        if (current_) return current_->color;
    }
    return color;
}

// Chooses as drawColor() does. The reference leads into the material or this component, so it
// should not be kept past a change of either.
const std::string& Renderer::drawTexture() const {
    if (instanced_ || !material.empty()) {
        resolve();
        if (current_) return current_->mainTexture;
    }
    return mainTexture;
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    resolve();
    return current_;
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
    current_ = std::move(m);
    instanced_ = false;
    resolved_ = true;
    resolvedName_ = material;
}

// The first call copies the current material and later calls return that same copy, so changes
// made through it stay with this renderer. When the name was unknown current_ is null, and a
// default material is taken instead.
Material& Renderer::instanceMaterial() {
    resolve();
    if (!instanced_) {
        auto copy = std::make_shared<Material>(current_ ? *current_ : Material{});
        if (current_ && !current_->name.empty()) copy->name = current_->name + " (Instance)";
        current_ = std::move(copy);
        instanced_ = true;
    }
    return *current_;
}

}  // namespace pb
