#pragma once

#include <QtGlobal>

namespace platform {

// A range of a text view's text in UTF-16 code units, the way QString counts.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool isEmpty() const { return length == 0; }
    bool operator==(const TextRange &other) const = default;
};

} // namespace platform
