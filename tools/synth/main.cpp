// roadwing_synth: writes the game's clips as WAV files.
//   roadwing_synth --out assets/audio          every clip
//   roadwing_synth --out /tmp/x --only coins   one clip
//   roadwing_synth --list                      names, lengths, descriptions
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "tools/synth/synth.hpp"

// Checks each --only name before any work, then lists the catalogue or renders and saves clips in
// catalogue order. Returns 2 for a bad request and 1 when the folder or a file can't be written.
int main(int argc, char** argv) {
    CLI::App app{"Makes the game's sound clips (mono 22.05 kHz 16-bit WAV)"};
    std::string out_dir;
    std::vector<std::string> only;
    bool list = false;
    app.add_option("--out", out_dir, "folder to write <name>.wav files into");
    app.add_option("--only", only, "make only these clips");
    app.add_flag("--list", list, "list the clips and exit");
    CLI11_PARSE(app, argc, argv);

    const auto& recipes = synth::catalogue();
    for (const auto& name : only) {
        bool known = false;
        for (const auto& r : recipes)
            known = known || r.name == name;
        if (!known) {
            std::cerr << fmt::format("roadwing_synth: --only {}: no such clip (see --list)\n",
                                     name);
            return 2;
        }
    }
    if (list) {
        for (const auto& r : recipes) {
            // The length comes from the rendered clip, so listing synthesizes every sound. --only
            // doesn't narrow the list.
            const auto c = synth::render(r);
            std::cout << fmt::format("{:<20} {:6.3f} s{}  {}\n", r.name, c.duration(),
                                     r.loop ? " loop" : "     ", r.description);
        }
        return 0;
    }
    if (out_dir.empty()) {
        std::cerr << "roadwing_synth: give --out <folder> (or --list)\n";
        return 2;
    }
    std::error_code ec;
    // Makes missing parent folders too, and an existing folder is no error.
    std::filesystem::create_directories(out_dir, ec);
    if (ec) {
        std::cerr << fmt::format("roadwing_synth: cannot create {}: {}\n", out_dir, ec.message());
        return 1;
    }
    std::size_t total = 0;
    for (const auto& r : recipes) {
        // The loop runs over recipes, so a name given twice still makes one file.
        if (!only.empty() && std::find(only.begin(), only.end(), r.name) == only.end())
            continue;
        const auto c = synth::render(r);
        const std::string path = (std::filesystem::path(out_dir) / (r.name + ".wav")).string();
        std::string error;
        // The first failure ends the run; files written before it stay.
        if (!engine::write_wav_file(path, c, error)) {
            std::cerr << "roadwing_synth: " << error << "\n";
            return 1;
        }
        // Worked out rather than read from disk: a 44-byte WAV header and two bytes for each
        // 16-bit sample.
        total += 44 + c.samples.size() * 2;
        std::cout << fmt::format("{} ({:.3f} s)\n", path, c.duration());
    }
    std::cout << fmt::format("{} bytes written\n", total);
    return 0;
}
