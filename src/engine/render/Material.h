#pragma once
// What a renderer draws with: a colour, a main texture and further named texture slots
// ("_BlendTex1"). Texture names refer to assets of data/textures.json. A material asset (the
// "materials" object of data/textures.json) is shared by every renderer that names it until one
// asks for its own copy.
#include "engine/core/Math.h"

#include <map>
#include <string>
#include <string_view>

namespace pb {

class Material {
public:
    static constexpr const char* kMainSlot = "_MainTex";

    std::string name;
    Color color{1, 1, 1, 1};
    std::string mainTexture;  // the "_MainTex" slot

    // "" clears a slot. "_MainTex" is the main texture.
    void setTexture(std::string_view slot, std::string texture);
    // "" when the slot is empty.
    std::string getTexture(std::string_view slot) const;
    bool hasTexture(std::string_view slot) const { return !getTexture(slot).empty(); }
    // Every slot that holds a texture, the main one included.
    std::map<std::string, std::string, std::less<>> textures() const;

private:
    std::map<std::string, std::string, std::less<>> slots_;
};

}  // namespace pb
