#pragma once

#include "platform/Error.h"

#include <QFont>
#include <QString>

namespace editor {

// Writes a document's text as a PDF of US Letter pages: the text in a plain 12-point font inside
// one inch of margin, and "Page n" centred in the bottom inch in the page-number font. The file
// is written atomically: a file at path is replaced only by a complete PDF.
class PdfExporter {
public:
    static constexpr double PageWidth = 612;
    static constexpr double PageHeight = 792;
    static constexpr double Margin = 72;

    static bool write(const QString &text, const QFont &pageNumberFont, const QString &path,
                      platform::Error *error = nullptr);

    // The font the text is set in.
    static QFont textFont();
};

} // namespace editor
