#pragma once
// PNG files in and out (RGBA8).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace render {

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows top first, RGBA
};

// False with `error` naming the file and the reason.
bool load_png(const std::filesystem::path& file, PngImage& out, std::string& error);
// The same RGBA8 image with its rows in the other order (top first <->
// bottom first, as OpenGL keeps them), packed. `row_bytes` is the distance
// between the source's rows (0: packed, width * 4; SDL surfaces may pad).
std::vector<std::uint8_t> flip_rows(const std::uint8_t* rgba, int width, int height,
                                    std::size_t row_bytes = 0);
// `rgba` holds rows top first.
bool write_png(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba,
               std::string& error);

}  // namespace render
