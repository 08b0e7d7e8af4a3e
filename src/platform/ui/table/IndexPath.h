#pragma once

#include <QHashFunctions>

namespace platform {

// A row of a table: its section and its row within the section.
struct IndexPath {
    int section = -1;
    int row = -1;

    bool isValid() const { return section >= 0 && row >= 0; }
    friend bool operator==(const IndexPath &a, const IndexPath &b) {
        return a.section == b.section && a.row == b.row;
    }
    friend bool operator!=(const IndexPath &a, const IndexPath &b) { return !(a == b); }
};

inline size_t qHash(const IndexPath &path, size_t seed = 0) {
    return qHashMulti(seed, path.section, path.row);
}

} // namespace platform
