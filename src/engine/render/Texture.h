#pragma once
// A texture asset described in data/textures.json: a plain colour, or a checker or stripes of two
// colours in cells of `cell` texels, at width x height texels. A window renderer builds the image
// from texel(); the quality module's texture limit halves the size per step.
#include "engine/core/Math.h"

#include <string>

namespace pb {

enum class TexturePattern { Solid, Checker, Stripes };

struct Texture {
    std::string name;
    TexturePattern pattern = TexturePattern::Solid;
    Color color{1, 1, 1, 1};   // the solid colour, or the first of the pattern
    Color color2{0, 0, 0, 1};  // the pattern's second colour
    int cell = 8;              // texels per checker square or stripe
    int width = 64;
    int height = 64;

    // The colour at texel (x, y) of the full-size image. Stripes run across x.
    Color texel(int x, int y) const;
    // Width and height at a texture limit (0 full, 1 half, 2 quarter), never below one texel.
    int widthAt(int limit) const;
    int heightAt(int limit) const;
};

}  // namespace pb
