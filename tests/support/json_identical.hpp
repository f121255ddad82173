#pragma once
// The same JSON value and, all the way down, the same kinds of number (the
// loader tells 3 from 3.0 and -0 from 0 when it reads whole-number fields) and
// the same order of keys: what the quick JSON reader must give wherever it
// takes a text the library also reads.
#include <cstddef>

#include <nlohmann/json.hpp>

namespace testing_support {

inline bool json_identical(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            if (ia.key() != ib.key() || !json_identical(ia.value(), ib.value())) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!json_identical(a[i], b[i])) return false;
        }
        return true;
    }
    return a == b;
}

}  // namespace testing_support
