#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace snippets {

// How the case of a typed abbreviation has to agree with the abbreviation of its snippet.
enum class AbbreviationCase {
    // Only the abbreviation exactly as the snippet writes it.
    Sensitive,
    // Any case variant; the expansion as written.
    Ignore,
    // Any case variant; the expansion follows the case typed: ALL CAPS or a Capital first letter.
    Adapt,
};

// One snippet as the companion app delivers it: its expansion and the case rule of its
// abbreviation. In JSON a snippet is either its expansion (a string, case-sensitive) or an object
// {"expansion": "...", "case": "sensitive" | "ignore" | "adapt"} whose "case" may be left out.
struct Snippet {
    QString expansion;
    AbbreviationCase abbreviationCase = AbbreviationCase::Sensitive;

    friend bool operator==(const Snippet &, const Snippet &) = default;

    // None when the value is no snippet.
    static std::optional<Snippet> fromJson(const QJsonValue &value);
    // The shortest form: the expansion alone for a case-sensitive snippet.
    QJsonValue toJson() const;
};

} // namespace snippets
