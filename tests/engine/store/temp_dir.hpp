/*
 * Gives a test a scratch directory of its own that lasts as long as the TempDir object, and reads
 * and writes whole files in binary mode so that bytes come back unchanged.
 */
#pragma once
// A fresh directory under the system temp dir, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace store_test {

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // real name is known only afterwards.
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "roadwing-store-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have made parts read-only.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the directory while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace store_test
