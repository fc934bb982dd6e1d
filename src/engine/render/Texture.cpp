/*
 * Works out pattern colours and reduced sizes from a texture's description on demand; no image is
 * stored.
 */
#include "engine/render/Texture.h"

#include <algorithm>

namespace pb {

Color Texture::texel(int x, int y) const {
    const int c = std::max(1, cell);
    switch (pattern) {
        case TexturePattern::Solid: return color;
        // With cell 8, texel (9, 3) gives 1 + 0, an odd sum, so it takes color2.
        case TexturePattern::Checker: return ((x / c) + (y / c)) % 2 == 0 ? color : color2;
        case TexturePattern::Stripes: return (x / c) % 2 == 0 ? color : color2;
    }
    return color;
}

int Texture::widthAt(int limit) const { return std::max(1, width >> std::clamp(limit, 0, 2)); }
int Texture::heightAt(int limit) const { return std::max(1, height >> std::clamp(limit, 0, 2)); }

}  // namespace pb
