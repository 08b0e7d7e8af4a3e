#pragma once

#include "platform/Error.h"

#include <QFont>
#include <QString>

class QPrinter;

namespace editor {

// Prints a document's text in grey scale: one inch of margin on every side, lines no wider than
// six inches, in the editor's font and black. Only the pages the printer was set up for.
class DocumentPrinter {
public:
    static constexpr double Margin = 72;
    static constexpr double MaximumContentWidth = 432;

    // Sets up printer for a document: job name, grey scale, margins.
    static void prepare(QPrinter *printer, const QString &jobName);
    static bool print(const QString &text, const QFont &font, QPrinter *printer,
                      platform::Error *error = nullptr);
};

} // namespace editor
