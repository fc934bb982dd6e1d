#pragma once
// Texture and material assets by name, read once per engine from <data>/textures.json:
//
//   { "textures": {
//       "grass":   { "color": "#4a8a3a" },
//       "checker": { "pattern": "checker", "colors": ["#ffffff", "#303030"], "cell": 8, "size": [64, 64] } },
//     "materials": {
//       "floor": { "color": "#ffffff", "mainTexture": "checker", "textures": { "_BlendTex1": "grass" } } } }
//
// Patterns: "solid" (the default; "color"), "checker" and "stripes" ("colors", two of them).
// Colours are "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1. Every name is a plain asset name
// and every texture a material names must exist.
#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace pb {

struct RenderCatalogue {
    std::map<std::string, Texture, std::less<>> textures;
    std::map<std::string, std::shared_ptr<Material>, std::less<>> materials;
};

// Errors are one line: "LABEL: materials.floor.mainTexture: unknown texture \"chekcer\"".
bool parseRenderCatalogue(std::string_view json, const std::string& fileLabel, RenderCatalogue& out,
                          std::string& error);

class RenderAssets : public EngineModule {
public:
    explicit RenderAssets(Engine& engine) : engine_(engine) {}

    const Texture* texture(std::string_view name);
    // The shared asset: changes to it show on every renderer that uses it.
    std::shared_ptr<Material> material(std::string_view name);
    // The reason textures.json could not be read ("" when it was fine or absent).
    const std::string& error();

    // For assets made in code; they replace any of the same name.
    void defineTexture(Texture t);
    void defineMaterial(std::shared_ptr<Material> m);

private:
    void load();

    Engine& engine_;
    bool loaded_ = false;
    std::string error_;
    RenderCatalogue catalogue_;
};

}  // namespace pb
