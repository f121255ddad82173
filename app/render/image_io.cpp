/*
 * Wraps stb's PNG reader and writer so callers deal only in four-byte pixels, and reverses row
 * order for exchanging images with OpenGL.
 */
#include "app/render/image_io.hpp"

#include <algorithm>

#include <fmt/format.h>

// The stb single-file libraries, kept private to this file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace render {

bool load_png(const std::filesystem::path& file, PngImage& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    // The 4 makes stb expand every image to RGBA; n receives the file's own channel count. On
    // failure out is left untouched.
    unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!px) {
        error = fmt::format("{} cannot be loaded ({})", file.string(), stbi_failure_reason());
        return false;
    }
    out.width = w;
    out.height = h;
    // The sizes are widened before multiplying so the byte count is not computed in int.
    out.pixels.assign(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(px);
    return true;
}

bool write_png(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba,
               std::string& error) {
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba, width * 4)) {
        error = fmt::format("{}: cannot be written", file.string());
        return false;
    }
    return true;
}

std::vector<std::uint8_t> flip_rows(const std::uint8_t* rgba, int width, int height,
                                    std::size_t row_bytes) {
    // Source rows are stepped by stride but only row bytes are copied, which drops padding. With
    // width 3, height 2 and row_bytes 16, source row 1 starts at byte 16 and its 12 bytes land at
    // output byte 0.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    const std::size_t stride = row_bytes ? row_bytes : row;
    std::vector<std::uint8_t> out(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(rgba + stride * static_cast<std::size_t>(y), row,
                    out.begin() + static_cast<std::ptrdiff_t>(
                                      row * static_cast<std::size_t>(height - 1 - y)));
    return out;
}

}  // namespace render
