#pragma once

#include <QString>

namespace editor {

// The text of the word count alert: words, paragraphs and characters of a text, or of the
// selected part of it (that message ends with a full stop).
class WordCountMessage {
public:
    static QString forText(const QString &text, bool selection);
    // A count with grouping separators, in the user's locale ("1,024").
    static QString grouped(quint64 count);
};

} // namespace editor
