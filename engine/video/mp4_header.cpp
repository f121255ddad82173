/*
 * Reads length, picture size, frame rate and codec name from an MP4 file's header without decoding
 * any picture. read_mp4_header has read_moov load the "moov" box into memory, children splits it
 * into boxes, and video_track follows the nested boxes of one track down to its sample tables.
 * Boxes and byte views borrow from that one buffer, so it must outlive them. Damage is noticed
 * through the `bad` flag or a false return and travels up as a short reason, which the entry point
 * joins to the file's path.
 */
#include "engine/video/mp4_header.hpp"

#include <cstdint>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

namespace {

// A view of box bytes read big-endian; reading past the end sets `bad`.
struct Bytes {
    // Borrowed memory. Copying a Bytes copies its position too, so a function taking one by value
    // can read on without moving the caller's. `at` stays at or below `size`, which keeps `size -
    // at` from wrapping.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    bool bad = false;

    // A failed read parks at the end and returns 0, and `bad` stays set, so a caller can read
    // several fields and check once. The bytes 00 00 01 02 read as 258.
    std::uint64_t read(int n) {
        if (size - at < static_cast<std::size_t>(n) || at > size) {
            bad = true;
            at = size;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | data[at++];
        return v;
    }
    void skip(std::size_t n) {
        if (size - at < n) {
            bad = true;
            at = size;
        } else {
            at += n;
        }
    }
    // The view points into the box data, not at a copy. Past the end it is empty and so equals no
    // four-letter type.
    std::string_view fourcc() {
        if (size - at < 4) {
            bad = true;
            at = size;
            return {};
        }
        const std::string_view s(reinterpret_cast<const char*>(data + at), 4);
        at += 4;
        return s;
    }
};

struct Box {
    std::string_view type;
    Bytes body;
};

// The boxes inside `b`, in order; false when one claims more than is there.
bool children(Bytes b, std::vector<Box>& out) {
    out.clear();
    while (b.at < b.size) {
        const std::size_t start = b.at;
        // A box's size counts its own header. A size of 1 means the real one follows the type as
        // 64 bits, making the header 16 bytes instead of 8.
        std::uint64_t size = b.read(4);
        const std::string_view type = b.fourcc();
        if (size == 1) size = b.read(8);
        if (b.bad) return false;
        if (size == 0) size = b.size - start;  // to the end of the parent
        const std::size_t header = b.at - start;
        // A size smaller than the header would make the body length wrap below zero. As a header
        // is at least 8 bytes, passing this test also means the loop moves on each time. A 24-byte
        // box with a plain header has a 16-byte body.
        if (size < header || size > b.size - start) return false;
        out.push_back({type, Bytes{b.data + b.at, static_cast<std::size_t>(size - header), 0}});
        b.at = start + static_cast<std::size_t>(size);
    }
    return true;
}

// Returns the first match when a type occurs more than once. The pointer is into `boxes` and is
// valid only until that vector changes.
const Box* find(const std::vector<Box>& boxes, std::string_view type) {
    for (const Box& b : boxes)
        if (b.type == type) return &b;
    return nullptr;
}

std::string codec_name(std::string_view fourcc) {
    struct Name {
        std::string_view fourcc, name;
    };
    static constexpr Name names[] = {{"avc1", "h264"}, {"avc3", "h264"}, {"hvc1", "hevc"},
                                     {"hev1", "hevc"}, {"vp09", "vp9"},  {"av01", "av1"},
                                     {"mp4v", "mpeg4"}};
    for (const Name& n : names)
        if (n.fourcc == fourcc) return std::string(n.name);
    // A type not in the table is reported as it stands, with bytes outside printable ASCII shown
    // as '?' so it can go into a message or a log.
    std::string printable;
    for (char c : fourcc)
        printable += (c >= 0x20 && c < 0x7f) ? c : '?';
    return printable;
}

// A full box's version; its flags skipped.
int version(Bytes& b) {
    const int v = static_cast<int>(b.read(1));
    b.skip(3);
    return v;
}

// Timescale and duration of an "mvhd" or "mdhd" body.
void time_of(Bytes b, std::uint64_t& timescale, std::uint64_t& duration) {
    // Version 1 stores its times as 64 bits, hence 16 bytes to skip rather than 8, while the
    // timescale is 32 bits in both. A timescale of 600 and a duration of 7500 mean 12.5 seconds. A
    // box cut short gives zero for both, which callers take as unknown.
    const int v = version(b);
    b.skip(v == 1 ? 16 : 8);  // creation and modification times
    timescale = b.read(4);
    duration = b.read(v == 1 ? 8 : 4);
    if (b.bad) timescale = duration = 0;
}

// Zero in a number means it is not known.
struct Track {
    std::string codec;
    int width = 0, height = 0;
    double duration = 0.0;
    double frame_rate = 0.0;
};

// The track if it is video with a sample description; nullopt otherwise.
std::optional<Track> video_track(const Box& trak, std::string& why) {
    // nullopt has two meanings: with `why` still empty the track is not video and the search may
    // go on; with `why` set the track is broken and the caller stops.
    std::vector<Box> in_trak, in_mdia, in_minf, in_stbl, entries;
    const Box* mdia = nullptr;
    if (!children(trak.body, in_trak) ||
        ((mdia = find(in_trak, "mdia")) && !children(mdia->body, in_mdia))) {
        why = "a track's boxes run past their end";
        return std::nullopt;
    }
    if (!mdia) return std::nullopt;
    const Box* hdlr = find(in_mdia, "hdlr");
    if (!hdlr) return std::nullopt;
    Bytes h = hdlr->body;
    version(h);
    // Passes over a 4-byte field that stands before the handler type.
    h.skip(4);
    if (h.fourcc() != "vide" || h.bad) return std::nullopt;
    const Box* minf = find(in_mdia, "minf");
    const Box* stbl = nullptr;
    // When "minf" is absent or damaged, `stbl` stays null and the next test reports it.
    if (minf && children(minf->body, in_minf)) stbl = find(in_minf, "stbl");
    if (!stbl || !children(stbl->body, in_stbl)) {
        why = "its video track has no sample table";
        return std::nullopt;
    }
    Track t;
    std::uint64_t timescale = 0, duration = 0;
    if (const Box* mdhd = find(in_mdia, "mdhd")) time_of(mdhd->body, timescale, duration);
    if (timescale > 0) t.duration = static_cast<double>(duration) / static_cast<double>(timescale);

    const Box* stsd = find(in_stbl, "stsd");
    if (!stsd) {
        why = "its video track has no sample description";
        return std::nullopt;
    }
    Bytes d = stsd->body;
    version(d);
    d.skip(4);  // entry count
    // What follows the entry count is itself a run of boxes, so a fresh view starting there can be
    // split by children. Only the first entry is used, for both codec and size.
    if (d.bad || !children(Bytes{d.data + d.at, d.size - d.at, 0}, entries) || entries.empty()) {
        why = "its video track's sample description is broken";
        return std::nullopt;
    }
    t.codec = codec_name(entries.front().type);
    // A visual sample entry: 6 reserved, data reference (2), 16 pre-defined,
    // then the coded width and height.
    Bytes e = entries.front().body;
    e.skip(24);
    t.width = static_cast<int>(e.read(2));
    t.height = static_cast<int>(e.read(2));
    if (e.bad) t.width = t.height = 0;

    // Frames a second: samples over the track's time, from the sample times.
    if (const Box* stts = find(in_stbl, "stts"); stts && timescale > 0) {
        Bytes s = stts->body;
        version(s);
        const std::uint64_t n = s.read(4);
        std::uint64_t samples = 0, ticks = 0;
        // Stopping at `bad` keeps a false entry count from looping long after the data has run
        // out.
        for (std::uint64_t i = 0; i < n && !s.bad; ++i) {
            const std::uint64_t count = s.read(4);
            const std::uint64_t delta = s.read(4);
            samples += count;
            ticks += count * delta;
        }
        // Each entry is a run of samples with the same length. At a timescale of 30000, one run of
        // 300 samples of 1001 ticks makes 300,300 ticks: 300 * 30000 / 300300 is about 29.97. A
        // table cut short leaves the rate at 0.
        if (!s.bad && ticks > 0)
            t.frame_rate = static_cast<double>(samples) * static_cast<double>(timescale) /
                           static_cast<double>(ticks);
    }
    return t;
}

// The "moov" box's bytes, read from the file's top-level boxes.
bool read_moov(std::ifstream& in, std::uint64_t file_size, std::vector<std::uint8_t>& out,
               std::string& why) {
    // Reads box headers and seeks over the bodies, so a "moov" placed after a large media box is
    // found without loading the media.
    std::uint64_t at = 0;
    while (at + 8 <= file_size) {
        std::uint8_t head[16];
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(head), 8)) break;
        std::uint64_t size = 0;
        for (int i = 0; i < 4; ++i)
            size = (size << 8) | head[i];
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        std::uint64_t header = 8;
        if (size == 1) {
            if (!in.read(reinterpret_cast<char*>(head + 8), 8)) break;
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | head[i];
            header = 16;
        } else if (size == 0) {
            size = file_size - at;
        }
        // Compared with the bytes left rather than by adding to `at`, which could overflow.
        // Passing it also means `at` grows by at least 8 each round.
        if (size < header || size > file_size - at) {
            why = "a box at byte " + std::to_string(at) + " runs past the end of the file";
            return false;
        }
        if (type == "moov") {
            // Checked before the resize, so a file cannot ask for more memory than the limit.
            if (size - header > max_mp4_header_bytes) {
                why = "its header is larger than " + std::to_string(max_mp4_header_bytes >> 20) +
                      " MB";
                return false;
            }
            out.resize(static_cast<std::size_t>(size - header));
            if (!in.read(reinterpret_cast<char*>(out.data()),
                         static_cast<std::streamsize>(out.size()))) {
                why = "its header cannot be read";
                return false;
            }
            return true;
        }
        at += size;
    }
    why = "not an MP4 file (no \"moov\" header box)";
    return false;
}

}  // namespace

bool read_mp4_header(const std::filesystem::path& path, VideoInfo& info, std::string& error) {
    // Sets the message and returns false, so each check below can leave in one statement. `info`
    // is not touched until all of them have passed.
    auto fail = [&](const std::string& why) {
        error = path.string() + ": " + why;
        return false;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return fail("no such video file");
    const std::uint64_t file_size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot be read");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::vector<std::uint8_t> moov;
    std::string why;
    if (!read_moov(in, file_size, moov, why)) return fail(why);

    std::vector<Box> boxes;
    if (!children(Bytes{moov.data(), moov.size(), 0}, boxes))
        return fail("its header's boxes run past their end");
    std::uint64_t timescale = 0, duration = 0;
    if (const Box* mvhd = find(boxes, "mvhd")) time_of(mvhd->body, timescale, duration);
    std::optional<Track> track;
    // Takes the first video track; tracks of other kinds leave `why` empty and are passed over.
    for (const Box& b : boxes) {
        if (b.type != "trak") continue;
        track = video_track(b, why);
        if (track || !why.empty()) break;
    }
    if (!track) return fail(why.empty() ? "holds no video stream" : why);
    double seconds = timescale > 0 ? static_cast<double>(duration) / timescale : 0.0;
    // The movie's own duration comes first; the track's stands in when that is missing or zero.
    if (!(seconds > 0.0)) seconds = track->duration;
    if (!(seconds > 0.0)) return fail("does not say how long it is");
    if (track->width <= 0 || track->height <= 0) return fail("has no picture size");
    info.duration = seconds;
    info.width = track->width;
    info.height = track->height;
    info.frame_rate = track->frame_rate;
    info.codec = track->codec;
    return true;
}

}  // namespace engine
