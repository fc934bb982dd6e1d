#pragma once
// Builds a small PNG for tests: every pixel opaque, with the given red and no green or blue.
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pbtest {

inline std::string solidPng(int w, int h, uint8_t red) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = red, px[i + 3] = 255;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr);
    out.resize(size);
    return out;
}

}  // namespace pbtest
