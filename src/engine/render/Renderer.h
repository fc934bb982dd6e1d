#pragma once
// Base of everything drawn: a visibility flag and a material. The material is either a shared
// asset of data/textures.json (`material` names it) or, when none is named, the renderer's own,
// made from `color` and `mainTexture` (it follows those fields until code takes it with
// instanceMaterial()). instanceMaterial() gives the renderer its own copy of a shared
// asset on first use, so that changing it changes this renderer only; sharedMaterial() is what it
// draws with.
//
// `enabled` (scene files and scripts) and Component::setEnabled both hide a renderer.
#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pb {

class Renderer : public Component {
public:
    static constexpr const char* kTypeName = "Renderer";
    const TypeInfo& typeInfo() const override = 0;

    bool visible = true;      // the "enabled" field
    std::string material;     // a shared material asset; "" for the renderer's own
    Color color{1, 1, 1, 1};  // the own material's colour
    std::string mainTexture;  // the own material's main texture

    static void reflect(TypeBuilder<Renderer>& t);
    std::string validateLoaded() const override;

    bool isVisible() const { return visible && isActiveAndEnabled(); }

    // What the renderer draws with; null only when `material` names no asset.
    std::shared_ptr<Material> sharedMaterial() const;
    // The colour and main texture it draws with, without a look at the material while the
    // renderer's own one only repeats its fields (and its fields when `material` names no asset).
    const Color& drawColor() const;
    const std::string& drawTexture() const;
    void setSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own material: a copy of the shared one, made on first use.
    Material& instanceMaterial();
    bool hasInstanceMaterial() const { return instanced_; }

    // The world matrix the renderer is drawn with: its transform's world position and rotation,
    // then the lossy scale. Worked out again only once the transform or a parent has changed.
    const glm::mat4& worldMatrix() const;

protected:
    Renderer() = default;

private:
    void resolve() const;

    mutable std::shared_ptr<Material> current_;
    mutable std::string resolvedName_;
    mutable bool resolved_ = false;
    bool instanced_ = false;
    mutable bool worldKnown_ = false;
    mutable uint64_t worldAt_ = 0;  // Transform::changeClock() when world_ was worked out
    mutable glm::mat4 world_{1};
};

}  // namespace pb
