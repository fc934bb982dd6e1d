#include "engine/render/RenderAssets.h"

#include "engine/scene/SceneFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace pb {

namespace {

using Json = nlohmann::ordered_json;

struct AssetError {
    std::string where;
    std::string what;
};

[[noreturn]] void fail(const std::string& where, std::string what) { throw AssetError{where, std::move(what)}; }

void onlyKeys(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) fail(where, "expected an object, got " + describeJson(j));
    for (const auto& item : j.items())
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return item.key() == k; }))
            fail(where, "unknown key \"" + item.key() + "\"");
}

Color colourAt(const Json& j, const std::string& where) {
    Color c;
    if (!colourFromJson(j, c))
        fail(where, "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)], got " + describeJson(j));
    return c;
}

int sizeAt(const Json& j, const std::string& where, int lo, int hi) {
    if (!j.is_number_integer() || j.get<int64_t>() < lo || j.get<int64_t>() > hi)
        fail(where, "expected a whole number within " + std::to_string(lo) + ".." + std::to_string(hi) + ", got " + describeJson(j));
    return static_cast<int>(j.get<int64_t>());
}

std::string assetName(const std::string& name, const std::string& where) {
    if (!isAssetName(name)) fail(where, "\"" + name + "\" is not a plain asset name");
    return name;
}

Texture readTexture(const std::string& name, const Json& j, const std::string& where) {
    onlyKeys(j, where, {"pattern", "color", "colors", "cell", "size"});
    Texture t;
    t.name = assetName(name, where);
    std::string pattern = "solid";
    if (j.contains("pattern")) {
        if (!j["pattern"].is_string()) fail(where + ".pattern", "expected \"solid\", \"checker\" or \"stripes\"");
        pattern = j["pattern"].get<std::string>();
    }
    if (pattern == "solid") {
        t.pattern = TexturePattern::Solid;
        if (j.contains("colors")) fail(where, "a solid texture takes \"color\", not \"colors\"");
        if (j.contains("color")) t.color = colourAt(j["color"], where + ".color");
    } else if (pattern == "checker" || pattern == "stripes") {
        t.pattern = pattern == "checker" ? TexturePattern::Checker : TexturePattern::Stripes;
        if (j.contains("color")) fail(where, "a " + pattern + " texture takes \"colors\": [first, second]");
        if (!j.contains("colors") || !j["colors"].is_array() || j["colors"].size() != 2)
            fail(where + ".colors", "expected two colours");
        t.color = colourAt(j["colors"][0], where + ".colors[0]");
        t.color2 = colourAt(j["colors"][1], where + ".colors[1]");
    } else {
        fail(where + ".pattern", "expected \"solid\", \"checker\" or \"stripes\", got " + describeJson(j["pattern"]));
    }
    if (j.contains("cell")) t.cell = sizeAt(j["cell"], where + ".cell", 1, 4096);
    if (j.contains("size")) {
        const Json& s = j["size"];
        if (!s.is_array() || s.size() != 2) fail(where + ".size", "expected [width, height], got " + describeJson(s));
        t.width = sizeAt(s[0], where + ".size[0]", 1, 4096);
        t.height = sizeAt(s[1], where + ".size[1]", 1, 4096);
    }
    return t;
}

std::string textureRef(const Json& j, const std::string& where, const RenderCatalogue& c) {
    if (!j.is_string()) fail(where, "expected a texture name, got " + describeJson(j));
    std::string name = j.get<std::string>();
    if (!name.empty() && c.textures.find(name) == c.textures.end()) fail(where, "unknown texture \"" + name + "\"");
    return name;
}

std::shared_ptr<Material> readMaterial(const std::string& name, const Json& j, const std::string& where, const RenderCatalogue& c) {
    onlyKeys(j, where, {"color", "mainTexture", "textures"});
    auto m = std::make_shared<Material>();
    m->name = assetName(name, where);
    if (j.contains("color")) m->color = colourAt(j["color"], where + ".color");
    if (j.contains("mainTexture")) m->mainTexture = textureRef(j["mainTexture"], where + ".mainTexture", c);
    if (j.contains("textures")) {
        const Json& slots = j["textures"];
        if (!slots.is_object()) fail(where + ".textures", "expected an object of slot: texture, got " + describeJson(slots));
        for (const auto& item : slots.items())
            m->setTexture(item.key(), textureRef(item.value(), where + ".textures." + item.key(), c));
    }
    return m;
}

}  // namespace

bool parseRenderCatalogue(std::string_view text, const std::string& label, RenderCatalogue& out, std::string& error) {
    Json j;
    if (!parseJsonText(text, label, j, error)) return false;
    try {
        onlyKeys(j, "top level", {"textures", "materials"});
        RenderCatalogue c;
        if (j.contains("textures")) {
            const Json& ts = j["textures"];
            if (!ts.is_object()) fail("textures", "expected an object of name: texture");
            for (const auto& item : ts.items())
                c.textures[item.key()] = readTexture(item.key(), item.value(), "textures." + item.key());
        }
        if (j.contains("materials")) {
            const Json& ms = j["materials"];
            if (!ms.is_object()) fail("materials", "expected an object of name: material");
            for (const auto& item : ms.items())
                c.materials[item.key()] = readMaterial(item.key(), item.value(), "materials." + item.key(), c);
        }
        out = std::move(c);
        return true;
    } catch (const AssetError& e) {
        error = label + ": " + e.where + ": " + e.what;
        return false;
    }
}

void RenderAssets::load() {
    if (loaded_) return;
    loaded_ = true;
    std::string path = engine_.config().dataDir + "/textures.json";
    std::string text, why;
    if (!readTextFile(path, text, why)) {
        if (why.rfind("no such file", 0) != 0) error_ = why;
        return;
    }
    RenderCatalogue read;
    if (!parseRenderCatalogue(text, path, read, error_)) return;
    for (auto& [n, t] : read.textures) catalogue_.textures.try_emplace(n, std::move(t));  // assets made in code win
    for (auto& [n, m] : read.materials) catalogue_.materials.try_emplace(n, std::move(m));
}

const std::string& RenderAssets::error() {
    load();
    return error_;
}

const Texture* RenderAssets::texture(std::string_view name) {
    load();
    auto it = catalogue_.textures.find(name);
    return it == catalogue_.textures.end() ? nullptr : &it->second;
}

std::shared_ptr<Material> RenderAssets::material(std::string_view name) {
    load();
    auto it = catalogue_.materials.find(name);
    return it == catalogue_.materials.end() ? nullptr : it->second;
}

void RenderAssets::defineTexture(Texture t) {
    std::string n = t.name;
    catalogue_.textures[n] = std::move(t);
}

void RenderAssets::defineMaterial(std::shared_ptr<Material> m) {
    std::string n = m->name;
    catalogue_.materials[n] = std::move(m);
}

}  // namespace pb
