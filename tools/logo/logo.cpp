// Draws the Roadwing logo animation and encodes it through the ffmpeg command
// line. Frames are plain RGB24, drawn here from shapes and a built-in block font.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

// POSIX leaves it to the program to declare this variable. start_encoder passes it on so that
// ffmpeg inherits the environment of this process.
extern char** environ;

namespace {

// Channels are fractions from 0 to 1. Canvas clamps and rounds them only when a pixel is stored.
struct Rgb {
    float r, g, b;
};

// Moves each channel the fraction t of the way from a to b. t is not clamped here, so put clamps
// alpha and draw_frame caps the sky's ratio before they call.
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Holds one frame as three bytes per pixel, rows from the top down without padding. That is the
// layout ffmpeg is told to expect, so main writes the buffer out as it stands. Nothing clears it
// between frames; draw_frame starts by repainting every row.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h * 3) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Blends c over the stored pixel and is the one place that writes the buffer. Positions
    // outside the frame are dropped.
    void put(int x, int y, Rgb c, float alpha = 1.0f) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || alpha <= 0.0f)
            return;
        // In a frame 640 wide, pixel (2, 1) starts at byte (1 * 640 + 2) * 3 = 1926. The cast
        // keeps the product out of int.
        auto* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 3];
        const Rgb old{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
        const Rgb out = mix(old, c, std::clamp(alpha, 0.0f, 1.0f));
        p[0] = to_byte(out.r);
        p[1] = to_byte(out.g);
        p[2] = to_byte(out.b);
    }
    // Bounds are truncated and the far one is left out, so 10.0 to 17.5 fills columns 10 to 16.
    // Rectangles that share a bound don't overlap, which keeps translucent ones from blending
    // twice.
    void rect(float x0, float y0, float x1, float y1, Rgb c, float alpha = 1.0f) {
        for (int y = std::max(0, static_cast<int>(y0)); y < std::min(h_, static_cast<int>(y1)); ++y)
            for (int x = std::max(0, static_cast<int>(x0)); x < std::min(w_, static_cast<int>(x1));
                 ++x)
                put(x, y, c, alpha);
    }
    // Filled triangle, by the sign of edge functions at pixel centres.
    void triangle(float ax, float ay, float bx, float by, float cx, float cy, Rgb c,
                  float alpha = 1.0f) {
        // Only the bounding box is tested, cut to the frame. A triangle wholly outside gives an
        // empty range and the loops do nothing.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({ax, bx, cx}))));
        const int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(std::max({ax, bx, cx}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({ay, by, cy}))));
        const int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(std::max({ay, by, cy}))));
        // Twice the signed area of p, q and (x, y): the sign tells on which side of the line pq
        // the point lies.
        auto edge = [](float px, float py, float qx, float qy, float x, float y) {
            return (qx - px) * (y - py) - (qy - py) * (x - px);
        };
        // Dividing by this signed area makes the three edge values positive inside, whichever way
        // round the corners are given. Corners on one line have no area and would divide by zero.
        const float area = edge(ax, ay, bx, by, cx, cy);
        if (area == 0.0f)
            return;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                const float e0 = edge(bx, by, cx, cy, px, py) / area;
                const float e1 = edge(cx, cy, ax, ay, px, py) / area;
                const float e2 = edge(ax, ay, bx, by, px, py) / area;
                if (e0 >= 0 && e1 >= 0 && e2 >= 0)
                    put(x, y, c, alpha);
            }
        }
    }
    const std::vector<std::uint8_t>& pixels() const { return px_; }

private:
    // Clamping before the cast keeps a value above 1 from wrapping round. Rounding is to nearest,
    // so 0.5 becomes 128.
    static std::uint8_t to_byte(float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
    int w_, h_;
    std::vector<std::uint8_t> px_;
};

// 5 x 7 block glyphs for the letters of the name; '#' is a filled cell.
const std::array<const char*, 7>* glyph(char ch) {
    // The tables are static, so the returned pointers stay valid. Each glyph needs seven rows of
    // five characters, since text reads exactly those cells.
    static const std::array<const char*, 7> R{"####.", "#...#", "#...#", "####.",
                                              "#.#..", "#..#.", "#...#"};
    static const std::array<const char*, 7> O{".###.", "#...#", "#...#", "#...#",
                                              "#...#", "#...#", ".###."};
    static const std::array<const char*, 7> A{".###.", "#...#", "#...#", "#####",
                                              "#...#", "#...#", "#...#"};
    static const std::array<const char*, 7> D{"####.", "#...#", "#...#", "#...#",
                                              "#...#", "#...#", "####."};
    static const std::array<const char*, 7> W{"#...#", "#...#", "#...#", "#.#.#",
                                              "#.#.#", "##.##", "#...#"};
    static const std::array<const char*, 7> I{"#####", "..#..", "..#..", "..#..",
                                              "..#..", "..#..", "#####"};
    static const std::array<const char*, 7> N{"#...#", "##..#", "#.#.#", "#.#.#",
                                              "#..##", "#...#", "#...#"};
    static const std::array<const char*, 7> G{".###.", "#...#", "#....", "#.###",
                                              "#...#", "#...#", ".####"};
    switch (ch) {
        case 'R':
            return &R;
        case 'O':
            return &O;
        case 'A':
            return &A;
        case 'D':
            return &D;
        case 'W':
            return &W;
        case 'I':
            return &I;
        case 'N':
            return &N;
        case 'G':
            return &G;
        // text leaves a gap of one letter's width for a null glyph.
        default:
            return nullptr;
    }
}

// Centres s on cx. ROADWING with cell 7 has an advance of 42 and a width of 42 * 8 - 7 = 329, so
// with cx 320 it starts at 155.5.
void text(Canvas& c, const std::string& s, float cx, float top, float cell, Rgb col, float alpha) {
    // Five columns of glyph and one blank. The blank after the last letter is taken off the width,
    // or the word would sit left of centre.
    const float advance = cell * 6.0f;
    const float width = advance * static_cast<float>(s.size()) - cell;
    float x = cx - width / 2.0f;
    for (char ch : s) {
        if (const auto* g = glyph(ch)) {
            // Cells stop half a pixel short. With cell 7, one starting at 10.0 fills columns 10 to
            // 15 and leaves a thin line at 16, while one starting at 10.5 fills 10 to 16.
            for (int row = 0; row < 7; ++row)
                for (int col_i = 0; col_i < 5; ++col_i)
                    if ((*g)[row][col_i] == '#')
                        c.rect(x + col_i * cell, top + row * cell, x + (col_i + 1) * cell - 0.5f,
                               top + (row + 1) * cell - 0.5f, col, alpha);
        }
        x += advance;
    }
}

// Eases from 0 to 1 with no slope at either end and stays flat outside. A quarter of the way gives
// 0.0625 * 2.5 = 0.156. The edges must differ, as their distance is the divisor.
float smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// One frame at `t` seconds of a clip `total` seconds long.
void draw_frame(Canvas& c, float t, float total) {
    // Later layers cover earlier ones, so the drawing order matters. The picture depends only on
    // the arguments and the canvas size; no state passes from frame to frame.
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const Rgb night{0.04f, 0.06f, 0.14f}, dusk{0.20f, 0.12f, 0.30f};
    const float horizon = h * 0.55f;
    for (int y = 0; y < c.height(); ++y)
        c.rect(0, static_cast<float>(y), w, static_cast<float>(y + 1),
               mix(night, dusk, std::min(1.0f, y / horizon)));
    // Ground and the road narrowing to the horizon.
    c.rect(0, horizon, w, h, {0.07f, 0.10f, 0.08f});
    c.triangle(w * 0.5f, horizon, w * 0.05f, h, w * 0.95f, h, {0.22f, 0.22f, 0.25f});
    // Centre dashes run towards the viewer; the phase moves with time.
    for (int i = 0; i < 8; ++i) {
        // d is a dash's depth, 0 at the horizon and 1 at the viewer. fmod sends a dash that passes
        // 1 back to the horizon: at t = 1 dash 4 is at 0.5 + 0.6 = 1.1, so d is 0.1.
        float d = std::fmod(static_cast<float>(i) / 8.0f + t * 0.6f, 1.0f);
        // Squaring d crowds the dashes at the horizon and makes them longer and faster as they
        // come near. At height 360 the horizon is 198, so d = 0.5 runs from 238.5 to about 247.
        const float y0 = horizon + (h - horizon) * d * d;
        const float y1 = horizon + (h - horizon) * std::min(1.0f, (d + 0.05f) * (d + 0.05f));
        const float half = 1.0f + 6.0f * d;
        c.rect(w * 0.5f - half, y0, w * 0.5f + half, y1, {0.95f, 0.85f, 0.30f});
    }
    // The wing sweeps in from the left during the first second.
    const float sweep = smooth(0.0f, 1.0f, t);
    // At width 640 this goes from -256 to 320. The wing's own offsets are fixed pixel counts and
    // don't scale with the frame.
    const float wx = -w * 0.4f + sweep * (w * 0.9f);
    const Rgb wing{0.95f, 0.45f, 0.15f};
    c.triangle(wx - 120, horizon - 25, wx + 80, horizon - 65, wx + 40, horizon - 35, wing);
    c.triangle(wx - 120, horizon - 25, wx + 40, horizon - 35, wx - 20, horizon - 15,
               {0.80f, 0.30f, 0.10f});
    // The name fades in after the wing, then everything fades to black.
    const float name_alpha = smooth(0.6f, 1.3f, t);
    // Whole pixels keep the letter blocks even: height 360 gives 7, and height 64 gives 1, raised
    // to 2.
    const float cell = std::max(2.0f, std::floor(h / 48.0f));
    // The shadow goes first so that the white letters cover most of it.
    text(c, "ROADWING", w * 0.5f + cell * 0.4f, h * 0.18f + cell * 0.4f, cell, {0.0f, 0.0f, 0.0f},
         name_alpha * 0.6f);
    text(c, "ROADWING", w * 0.5f, h * 0.18f, cell, {1.0f, 1.0f, 1.0f}, name_alpha);
    const float fade = smooth(total - 0.5f, total, t);
    if (fade > 0.0f)
        c.rect(0, 0, w, h, {0.0f, 0.0f, 0.0f}, fade);
}

// Starts ffmpeg without a shell, its stdin a pipe we write frames to.
struct Encoder {
    // The caller owns both once start_encoder succeeds, and has to close the stream and then wait
    // for the process.
    pid_t pid = -1;
    FILE* in = nullptr;
};

bool start_encoder(Encoder& enc, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so the read end is copied to standard input
    // before the original is closed.
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    // If the child kept a copy of the write end, its input would never reach end of file.
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The error number is the return value, not errno, hence strerror(rc) below.
    const int rc = posix_spawnp(&enc.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the read end still open here, the pipe would have a reader even after ffmpeg had gone,
    // and a write could block for good.
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        std::fprintf(stderr, "roadwing_logo: cannot start ffmpeg: %s\n", std::strerror(rc));
        return false;
    }
    enc.in = fdopen(fds[1], "wb");
    return enc.in != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws the Roadwing logo animation and encodes it with ffmpeg"};
    std::string output;
    float seconds = 2.5f;
    int width = 640, height = 360, fps = 30, crf = 30;
    std::string codec = "libx264";
    app.add_option("output", output, "video file to write (.mp4)")->required();
    app.add_option("--seconds", seconds, "length of the clip")->check(CLI::Range(0.5f, 10.0f));
    app.add_option("--width", width, "frame width in pixels")->check(CLI::Range(64, 1920));
    app.add_option("--height", height, "frame height in pixels")->check(CLI::Range(64, 1080));
    app.add_option("--fps", fps, "frames per second")->check(CLI::Range(10, 60));
    app.add_option("--codec", codec, "ffmpeg encoder")->check(CLI::IsMember({"libx264", "mpeg4"}));
    app.add_option("--crf", crf, "libx264 quality (higher is smaller)")->check(CLI::Range(10, 45));
    CLI11_PARSE(app, argc, argv);
    if ((width % 2) != 0 || (height % 2) != 0) {
        std::fprintf(stderr, "roadwing_logo: --width and --height must be even for 4:2:0 video\n");
        return 2;
    }

    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // Raw video has no header, so the options before -i must match the bytes Canvas holds. Those
    // after it apply to the output file.
    std::vector<std::string> args{"ffmpeg",
                                  "-hide_banner",
                                  "-loglevel",
                                  "error",
                                  "-y",
                                  "-f",
                                  "rawvideo",
                                  "-pix_fmt",
                                  "rgb24",
                                  "-s",
                                  size,
                                  "-r",
                                  std::to_string(fps),
                                  "-i",
                                  "pipe:0",
                                  "-an",
                                  "-c:v",
                                  codec};
    // --crf has an effect only with libx264; mpeg4 gets a fixed quality.
    if (codec == "libx264") {
        for (const char* a : {"-preset", "slow", "-tune", "animation", "-crf"})
            args.emplace_back(a);
        args.push_back(std::to_string(crf));
    } else {
        for (const char* a : {"-q:v", "6"})
            args.emplace_back(a);
    }
    for (const char* a : {"-pix_fmt", "yuv420p", "-movflags", "+faststart"})
        args.emplace_back(a);
    args.push_back(output);

    Encoder enc;
    if (!start_encoder(enc, args))
        return 1;
    // 2.5 s at 30 frames a second gives 75 frames, the last one drawn at 74 / 30 s.
    const int frames = static_cast<int>(std::lround(seconds * fps));
    Canvas canvas(width, height);
    bool write_ok = true;
    for (int i = 0; i < frames && write_ok; ++i) {
        draw_frame(canvas, static_cast<float>(i) / fps, seconds);
        const auto& px = canvas.pixels();
        write_ok = std::fwrite(px.data(), 1, px.size(), enc.in) == px.size();
    }
    // Closing flushes the last bytes and gives ffmpeg its end of input. Waiting first would leave
    // each process waiting for the other.
    std::fclose(enc.in);
    int status = 0;
    // A signal may interrupt the wait, which is then simply started again.
    while (waitpid(enc.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!write_ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "roadwing_logo: ffmpeg failed writing '%s'\n", output.c_str());
        return 1;
    }
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(output, ec);
    if (ec) {
        std::fprintf(stderr, "roadwing_logo: cannot read back '%s'\n", output.c_str());
        return 1;
    }
    std::printf("wrote %s: %d frames, %s, %llu bytes\n", output.c_str(), frames, size.c_str(),
                static_cast<unsigned long long>(bytes));
    // The limit is 307200 bytes. Reaching it fails the run, but the file stays on disk.
    if (bytes >= 300 * 1024) {
        std::fprintf(stderr, "roadwing_logo: '%s' is %llu bytes, over the 300 KB budget\n",
                     output.c_str(), static_cast<unsigned long long>(bytes));
        return 1;
    }
    return 0;
}
